#pragma once

#include <QByteArray>
#include <QIODevice>

#include "platform/exception.h"

// A deflate failure; the message is zlib's text for the error.
class ECompressionError : public Exception {
 public:
  using Exception::Exception;
};

// An inflate failure (bad data, wrong checksum, truncated input); the message
// is zlib's text for the error.
class EDecompressionError : public Exception {
 public:
  using Exception::Exception;
};

// Compression levels; zcDefault leaves the choice to zlib.
enum class TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

// Deflates the whole content of Source, read from its start (a sequential
// device from where it stands), into Dest at its current position as one zlib
// stream: two-byte header, deflate data, Adler-32. An empty Source gives the
// stream of an empty input. Raises ECompressionError when zlib fails and
// EStreamError when Source cannot be read or Dest cannot be written.
void CompressStreamZlib(QIODevice& Source, QIODevice& Dest, TZCompressionLevel Level);

// Reads one gzip member of the kind our compressed resources use (the tool-bar
// image strips) from Source at its current position to its end, appends the
// uncompressed bytes to Dest and returns the file name of the header (empty
// when the header has none).
//
// The member's MTIME field must hold the Adler-32 checksum of the
// uncompressed data, most significant byte first: the deflate data is
// inflated as a zlib stream with MTIME as its trailer, while CRC-32 and ISIZE
// (the last 8 bytes of Source) are ignored. Of the flag byte only FNAME is
// honoured. A standard gzip file, whose MTIME is a time stamp, therefore fails
// its checksum. Input without the gzip signature is still inflated (behind a
// zero trailer) and so fails in practice.
//
// A few hundred bytes of deflate data can stand for gigabytes; data that
// inflate to more than MaxSize bytes fail once MaxSize bytes are out, before
// more memory is taken. The default is far above what an image strip of
// tool-bar buttons needs.
//
// Every failure raises EDecompressionError, except a Dest that cannot be
// written (EStreamError); nothing is written to Dest on failure.
constexpr qint64 kMaxGzipMemberSize = qint64(16) << 20;
QByteArray DecompressGzipMember(QIODevice& Source, QIODevice& Dest, qint64 MaxSize = kMaxGzipMemberSize);
