#include "storage/compressed_streams.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

// Size of the read and write buffers of compression.
constexpr qsizetype kBufferSize = 65536;

int ZlibLevel(TZCompressionLevel Level) {
  switch (Level) {
    case TZCompressionLevel::zcNone:
      return Z_NO_COMPRESSION;
    case TZCompressionLevel::zcFastest:
      return Z_BEST_SPEED;
    case TZCompressionLevel::zcDefault:
      return Z_DEFAULT_COMPRESSION;
    case TZCompressionLevel::zcMax:
      return Z_BEST_COMPRESSION;
  }
  return Z_DEFAULT_COMPRESSION;
}

// zlib's own text for a failure: the stream's message when zlib left one
// (it is more precise, e.g. "incorrect data check"), else the text of the code.
QString ZlibMessage(const z_stream& Stream, int Code) {
  return QString::fromLatin1(Stream.msg != nullptr ? Stream.msg : zError(Code));
}

void WriteAll(QIODevice& Dest, const char* Data, qsizetype Size) {
  if (Size > 0 && Dest.write(Data, Size) != Size) {
    throw EStreamError(QStringLiteral("Stream write error"));
  }
}

// zlib counts in unsigned int; longer buffers are fed in pieces.
uInt Chunk(qsizetype Remaining) { return static_cast<uInt>(std::min<qsizetype>(Remaining, UINT_MAX)); }

// A deflate stream that is ended on every path.
class TDeflater {
 public:
  explicit TDeflater(int Level) {
    const int rc = deflateInit(&Z, Level);
    if (rc != Z_OK) throw ECompressionError(ZlibMessage(Z, rc));
  }
  ~TDeflater() { deflateEnd(&Z); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  z_stream Z{};
};

// An inflate stream that is ended on every path.
class TInflater {
 public:
  TInflater() {
    const int rc = inflateInit(&Z);
    if (rc != Z_OK) throw EDecompressionError(ZlibMessage(Z, rc));
  }
  ~TInflater() { inflateEnd(&Z); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  z_stream Z{};
};

}  // namespace

void CompressStreamZlib(QIODevice& Source, QIODevice& Dest, TZCompressionLevel Level) {
  if (!Source.isSequential() && !Source.seek(0)) {
    throw EStreamError(QStringLiteral("Stream read error"));
  }

  TDeflater Deflater(ZlibLevel(Level));
  z_stream& Z = Deflater.Z;
  QByteArray In(kBufferSize, Qt::Uninitialized);
  QByteArray Out(kBufferSize, Qt::Uninitialized);
  Z.next_out = reinterpret_cast<Bytef*>(Out.data());
  Z.avail_out = static_cast<uInt>(kBufferSize);

  auto WriteOut = [&] {
    WriteAll(Dest, Out.constData(), kBufferSize - Z.avail_out);
    Z.next_out = reinterpret_cast<Bytef*>(Out.data());
    Z.avail_out = static_cast<uInt>(kBufferSize);
  };
  // One deflate call with room in the output buffer, so that every call
  // makes progress and a stalled stream shows as an error, not as a loop.
  auto Step = [&](int Flush) {
    if (Z.avail_out == 0) WriteOut();
    const int rc = deflate(&Z, Flush);
    if (rc != Z_OK && rc != Z_STREAM_END) throw ECompressionError(ZlibMessage(Z, rc));
    return rc;
  };

  for (;;) {
    const qint64 Count = Source.read(In.data(), kBufferSize);
    if (Count < 0) throw EStreamError(QStringLiteral("Stream read error"));
    if (Count == 0) break;
    Z.next_in = reinterpret_cast<Bytef*>(In.data());
    Z.avail_in = static_cast<uInt>(Count);
    while (Z.avail_in > 0) Step(Z_NO_FLUSH);
  }
  while (Step(Z_FINISH) != Z_STREAM_END) {
  }
  WriteOut();
}

QByteArray DecompressGzipMember(QIODevice& Source, QIODevice& Dest, qint64 MaxSize) {
  // The member's MTIME becomes the Adler-32 trailer; without a gzip header it
  // stays zero.
  char Trailer[4] = {0, 0, 0, 0};
  QByteArray Name;

  const QByteArray Head = Source.read(4);
  if (Head.size() == 4 && static_cast<uchar>(Head[0]) == 0x1F && static_cast<uchar>(Head[1]) == 0x8B && Head[2] == 8) {
    const QByteArray MTime = Source.read(4);
    std::copy(MTime.begin(), MTime.end(), Trailer);
    Source.read(2);  // XFL and OS
    if ((static_cast<uchar>(Head[3]) & 8) != 0) {
      char C = 0;
      while (Source.getChar(&C) && C != '\0') Name.append(C);
    }
  }

  // A zlib stream in memory: header, the deflate data (everything but the
  // CRC-32 and ISIZE at the end of Source), MTIME as the checksum.
  QByteArray Input("\x78\xDA", 2);
  Input.append(Source.readAll());
  Input.resize(std::max<qsizetype>(2, Input.size() - 8));
  Input.append(Trailer, 4);

  // Inflated in one go into a buffer that grows by the input length rounded
  // up to 256 bytes, up to one byte more than MaxSize: filling that byte
  // shows that the data are too large. Each call has input or output room,
  // so each either makes progress or fails: truncated data ends in zlib's
  // buffer error.
  MaxSize = std::max<qint64>(MaxSize, 0);
  const qsizetype Growth = (Input.size() + 255) / 256 * 256;
  const auto TooLarge = [&] {
    return EDecompressionError(QStringLiteral("The uncompressed data are larger than %1 bytes").arg(MaxSize));
  };
  QByteArray Output(std::min<qint64>(Growth, MaxSize + 1), Qt::Uninitialized);
  TInflater Inflater;
  z_stream& Z = Inflater.Z;
  qsizetype InPos = 0;
  qsizetype OutPos = 0;
  for (;;) {
    if (OutPos == Output.size()) {
      if (OutPos > MaxSize) throw TooLarge();
      Output.resize(std::min<qint64>(Output.size() + Growth, MaxSize + 1));
    }
    const uInt InCount = Chunk(Input.size() - InPos);
    const uInt OutCount = Chunk(Output.size() - OutPos);
    Z.next_in = reinterpret_cast<Bytef*>(Input.data() + InPos);
    Z.avail_in = InCount;
    Z.next_out = reinterpret_cast<Bytef*>(Output.data() + OutPos);
    Z.avail_out = OutCount;
    const int rc = inflate(&Z, Z_NO_FLUSH);
    InPos += InCount - Z.avail_in;
    OutPos += OutCount - Z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) throw EDecompressionError(ZlibMessage(Z, rc));
  }
  if (OutPos > MaxSize) throw TooLarge();
  Output.resize(OutPos);

  WriteAll(Dest, Output.constData(), Output.size());
  return Name;
}
