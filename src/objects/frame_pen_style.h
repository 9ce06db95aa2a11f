#pragma once

#include "objects/frame.h"
#include "platform/canvas.h"

// The one-pixel pen style of the same ordinal as a frame style, for views
// that draw a figure or a diagonal line with a platform pen rather than
// frame sides. Styles without a pen style of their own (double, alternate
// dots, squares) draw solid.
inline TPenStyle frxPenStyleOf(TfrxFrameStyle Style) {
  switch (Style) {
    case TfrxFrameStyle::fsDash:
      return TPenStyle::psDash;
    case TfrxFrameStyle::fsDot:
      return TPenStyle::psDot;
    case TfrxFrameStyle::fsDashDot:
      return TPenStyle::psDashDot;
    case TfrxFrameStyle::fsDashDotDot:
      return TPenStyle::psDashDotDot;
    default:
      return TPenStyle::psSolid;
  }
}
