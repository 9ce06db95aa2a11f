#pragma once

#include <QByteArrayView>

#include "platform/canvas.h"

// Plays an enhanced metafile onto a canvas, its picture frame stretched
// into a destination rectangle, as a picture view draws a metafile picture.
//
// Drawing stays inside Dest. Records the player does not know are skipped;
// a damaged record (too short for its type, pointing outside itself, or
// with a size that does not fit the data) ends the playback, and what was
// drawn before it stays. Placeable (Windows) metafiles are not played.
class TEmfPlayer {
 public:
  TEmfPlayer(Canvas& Target, const TRect& Dest) : FTarget(Target), FDest(Dest) {}
  TEmfPlayer(const TEmfPlayer&) = delete;
  TEmfPlayer& operator=(const TEmfPlayer&) = delete;

  // False when Data is no enhanced metafile or playback stopped at a
  // damaged record. The canvas's clip is as before afterwards; its pen,
  // brush and font are those the metafile left.
  bool Play(QByteArrayView Data);

 private:
  Canvas& FTarget;
  TRect FDest;
};
