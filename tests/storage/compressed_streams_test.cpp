/*
 * Tests zlib-format compression of whole streams and the reading of one gzip-style member whose
 * MTIME field carries the Adler-32 of its payload. Helpers build reference data independently of
 * the code under test: SampleData mixes compressible text with pseudo-random bytes, ZlibDeflate
 * and ZlibInflate call zlib directly, and PackMember assembles a member byte by byte. Each test
 * checks the exact output, or on bad input that the typed exception is raised and nothing reaches
 * the destination.
 */
#include "storage/compressed_streams.h"

#include <gtest/gtest.h>

#include <zlib.h>
#include "test_printers.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <cstdint>
#include <vector>

namespace {

// Mixed content: runs of text that compress well and noise that does not,
// long enough to pass through the 64 KiB buffers several times.
QByteArray SampleData(qsizetype Size) {
  QByteArray Data;
  Data.reserve(Size);
  // A fixed seed gives the same bytes on every run.
  uint32_t Seed = 12345;
  while (Data.size() < Size) {
    Data.append("<TfrxMemoView Left=\"18.9\" Top=\"0\" Text=\"Factura\"/>");
    for (int I = 0; I < 40; ++I) {
      // Unsigned arithmetic wraps modulo 2^32; only the top byte of each state is kept.
      Seed = Seed * 1103515245u + 12345u;
      Data.append(static_cast<char>(Seed >> 24));
    }
  }
  // The last round may overshoot, so the data are cut back to exactly Size.
  Data.truncate(Size);
  return Data;
}

QByteArray BigEndian32(uint32_t Value) {
  QByteArray Bytes(4, '\0');
  // Byte 0 takes bits 31 to 24: 0x01020304 gives 01 02 03 04.
  for (int I = 0; I < 4; ++I) Bytes[I] = static_cast<char>(Value >> (24 - 8 * I));
  return Bytes;
}

QByteArray LittleEndian32(uint32_t Value) {
  QByteArray Bytes(4, '\0');
  // Byte 0 takes the low bits: 0x01020304 gives 04 03 02 01.
  for (int I = 0; I < 4; ++I) Bytes[I] = static_cast<char>(Value >> (8 * I));
  return Bytes;
}

uint32_t Adler32(const QByteArray& Data) {
  // Starts from the value zlib returns for no data.
  return static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Data.constData()),
                                       static_cast<uInt>(Data.size())));
}

// Deflates with zlib directly: windowBits -15 gives raw deflate data, 31 a
// standard gzip file (with the given header, when there is one).
QByteArray ZlibDeflate(const QByteArray& Data, int WindowBits, gz_header* Header = nullptr) {
  z_stream Z{};
  // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  if (Header != nullptr) {
    // zlib uses this header only in gzip mode, window bits 31.
    EXPECT_EQ(deflateSetHeader(&Z, Header), Z_OK);
  }
  // Large enough that one Z_FINISH call can finish; total_out trims the rest.
  QByteArray Out(static_cast<qsizetype>(deflateBound(&Z, static_cast<uLong>(Data.size()))) + 64, '\0');
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.constData()));
  Z.avail_in = static_cast<uInt>(Data.size());
  Z.next_out = reinterpret_cast<Bytef*>(Out.data());
  Z.avail_out = static_cast<uInt>(Out.size());
  // Z_STREAM_END means all input was taken and the stream closed in this one call.
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.truncate(static_cast<qsizetype>(Z.total_out));
  deflateEnd(&Z);
  return Out;
}

// Inflates with zlib directly (WindowBits 15: zlib format, 31: gzip).
// Returns false when the data is not one complete, valid stream.
bool ZlibInflate(const QByteArray& Data, QByteArray& Out, int WindowBits = 15) {
  z_stream Z{};
  if (inflateInit2(&Z, WindowBits) != Z_OK) return false;
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.constData()));
  Z.avail_in = static_cast<uInt>(Data.size());
  Out.clear();
  char Buffer[4096];
  int rc = Z_OK;
  do {
    Z.next_out = reinterpret_cast<Bytef*>(Buffer);
    Z.avail_out = sizeof Buffer;
    // Each pass drains up to 4096 bytes; the loop runs while inflate reports progress.
    rc = inflate(&Z, Z_NO_FLUSH);
    Out.append(Buffer, static_cast<qsizetype>(sizeof Buffer - Z.avail_out));
  } while (rc == Z_OK);
  // Bytes left after the stream's end also make it incomplete.
  const bool Complete = rc == Z_STREAM_END && Z.avail_in == 0;
  inflateEnd(&Z);
  return Complete;
}

// A member as our compressed resources are stored: raw deflate data behind a
// gzip header whose MTIME holds the Adler-32 of the payload, most significant
// byte first.
QByteArray PackMember(const QByteArray& Payload, uint8_t Flags, const QByteArray& Name) {
  // The two gzip ID bytes and the deflate method, then the flag byte as given.
  QByteArray Member("\x1F\x8B\x08", 3);
  Member.append(static_cast<char>(Flags));
  // MTIME occupies offsets 4 to 7.
  Member.append(BigEndian32(Adler32(Payload)));
  Member.append(2, '\0');  // XFL, OS
  // Only flag 8 adds a field here, a zero-terminated name; other bits are written but add nothing.
  if ((Flags & 8) != 0) Member.append(Name).append('\0');
  // Raw deflate, with no zlib header or trailer of its own.
  Member.append(ZlibDeflate(Payload, -15));
  const uLong Crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Payload.constData()),
                          static_cast<uInt>(Payload.size()));
  // The gzip trailer: CRC-32, then the payload size modulo 2^32, each least significant byte
  // first.
  Member.append(LittleEndian32(static_cast<uint32_t>(Crc)));
  Member.append(LittleEndian32(static_cast<uint32_t>(Payload.size())));
  return Member;
}

QByteArray Hex(const char* Text) { return QByteArray::fromHex(Text); }

// Runs DecompressGzipMember on bytes held in memory; Dest starts empty.
QByteArray Decompress(const QByteArray& Bytes, QByteArray& Written) {
  QBuffer Source;
  Source.setData(Bytes);
  Source.open(QIODevice::ReadOnly);
  QBuffer Dest(&Written);
  Dest.open(QIODevice::WriteOnly);
  return DecompressGzipMember(Source, Dest);
}

// ---------------------------------------------------------------------------
// CompressStreamZlib

struct LevelCase {
  TZCompressionLevel Level;
  uint8_t HeaderByte2;  // zlib records the level class in the header
  bool Stored;          // level none writes stored blocks only
  const char* EmptyStreamHex;
};

// For each level, the header byte expected and the exact stream written for empty input.
const LevelCase kLevels[] = {
    {TZCompressionLevel::zcNone, 0x01, true, "7801010000ffff00000001"},
    {TZCompressionLevel::zcFastest, 0x01, false, "7801030000000001"},
    {TZCompressionLevel::zcDefault, 0x9C, false, "789c030000000001"},
    {TZCompressionLevel::zcMax, 0xDA, false, "78da030000000001"},
};

TEST(CompressStreamZlib, RoundTripsWholeSourceAtEachLevel) {
  const QByteArray Data = SampleData(200000);
  for (const LevelCase& Case : kLevels) {
    SCOPED_TRACE(static_cast<int>(Case.Level));
    QBuffer Source;
    Source.setData(Data);
    Source.open(QIODevice::ReadOnly);
    // Seeking into the source must not cut off its first 1234 bytes.
    Source.seek(1234);  // the whole source counts, not just what follows
    QByteArray Written("PREFIX");
    QBuffer Dest(&Written);
    Dest.open(QIODevice::ReadWrite);
    // Output goes at the destination's current position, after the prefix.
    Dest.seek(Written.size());

    CompressStreamZlib(Source, Dest, Case.Level);

    ASSERT_TRUE(Written.startsWith("PREFIX"));
    const QByteArray Stream = Written.mid(6);
    ASSERT_GT(Stream.size(), 6);
    EXPECT_EQ(static_cast<uint8_t>(Stream[0]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(Stream[1]), Case.HeaderByte2);
    // Bits 1 and 2 of the first deflate byte are BTYPE; zero means a stored block.
    EXPECT_EQ((static_cast<uint8_t>(Stream[2]) & 0x06) == 0, Case.Stored);  // BTYPE of block 1
    // The zlib trailer is the Adler-32 of the whole input, most significant byte first.
    EXPECT_EQ(Stream.right(4), BigEndian32(Adler32(Data)));
    QByteArray Inflated;
    ASSERT_TRUE(ZlibInflate(Stream, Inflated));
    EXPECT_EQ(Inflated, Data);
  }
}

TEST(CompressStreamZlib, EmptySourceGivesStreamOfEmptyInput) {
  for (const LevelCase& Case : kLevels) {
    SCOPED_TRACE(static_cast<int>(Case.Level));
    QBuffer Source;
    Source.open(QIODevice::ReadOnly);
    QByteArray Written;
    QBuffer Dest(&Written);
    Dest.open(QIODevice::WriteOnly);

    CompressStreamZlib(Source, Dest, Case.Level);

    EXPECT_EQ(Written.toHex(), QByteArray(Case.EmptyStreamHex));
    // The Adler-32 of empty input is 1.
    EXPECT_EQ(Written.right(4), Hex("00000001"));
    // Starts non-empty to show that ZlibInflate clears its output.
    QByteArray Inflated("x");
    EXPECT_TRUE(ZlibInflate(Written, Inflated));
    EXPECT_TRUE(Inflated.isEmpty());
  }
}

TEST(CompressStreamZlib, WorksOnFiles) {
  const QByteArray Data = SampleData(100000);
  QTemporaryFile Source, Dest;
  ASSERT_TRUE(Source.open());
  ASSERT_TRUE(Dest.open());
  // Source is left at its end, so reading it all means starting again from 0.
  ASSERT_EQ(Source.write(Data), Data.size());  // left positioned at the end
  ASSERT_EQ(Dest.write("head"), 4);

  CompressStreamZlib(Source, Dest, TZCompressionLevel::zcFastest);

  // Reads the destination back from the start, prefix included.
  ASSERT_TRUE(Dest.seek(0));
  const QByteArray Written = Dest.readAll();
  ASSERT_TRUE(Written.startsWith("head"));
  QByteArray Inflated;
  ASSERT_TRUE(ZlibInflate(Written.mid(4), Inflated));
  EXPECT_EQ(Inflated, Data);
}

// ---------------------------------------------------------------------------
// DecompressGzipMember

TEST(DecompressGzipMember, ReadsMemberAndReturnsHeaderName) {
  struct Case {
    const char* What;
    uint8_t Flags;
    QByteArray Name;
    QByteArray Payload;
  };
  const Case Cases[] = {
      {"as resources are stored: flag 8, name \"1\"", 8, "1", SampleData(3000)},
      {"flag 0: no name", 0, "", "plain text"},
      {"only FNAME counts among the flag bits", 0x09, "PreviewButtons", SampleData(700)},
      {"FTEXT alone names nothing", 0x01, "", SampleData(300)},
      {"empty name", 8, "", "x"},
      {"empty payload", 8, "1", ""},
      // Output far larger than input: the buffer has to grow many times.
      {"highly compressible", 8, "1", QByteArray(1 << 20, '\0')},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const QByteArray Member = PackMember(C.Payload, C.Flags, C.Name);
    QBuffer Source;
    // The seven bytes of "skipped" lie before the member and must be left unread.
    Source.setData("skipped" + Member);
    Source.open(QIODevice::ReadOnly);
    Source.seek(7);  // the member starts at the current position
    QByteArray Written("KEEP");
    QBuffer Dest(&Written);
    Dest.open(QIODevice::ReadWrite);
    // Output goes after the four kept bytes.
    Dest.seek(4);

    EXPECT_EQ(DecompressGzipMember(Source, Dest), C.Name);
    EXPECT_EQ(Written, "KEEP" + C.Payload);
    // The whole member, trailer included, is consumed.
    EXPECT_TRUE(Source.atEnd());
  }
}

TEST(DecompressGzipMember, ReadsFromFile) {
  const QByteArray Payload = SampleData(5000);
  QTemporaryFile Source;
  ASSERT_TRUE(Source.open());
  Source.write(PackMember(Payload, 8, "1"));
  ASSERT_TRUE(Source.seek(0));
  QByteArray Written;
  QBuffer Dest(&Written);
  Dest.open(QIODevice::WriteOnly);

  EXPECT_EQ(DecompressGzipMember(Source, Dest), "1");
  EXPECT_EQ(Written, Payload);
}

TEST(DecompressGzipMember, MtimeThatIsNoChecksumFails) {
  const QByteArray Payload = SampleData(2000);

  // A standard gzip file as common tools write it: MTIME is a time stamp.
  gz_header Header{};
  // A real time stamp, not the Adler-32 of the payload.
  Header.time = 1700000000;
  QByteArray HeaderName("toolbar.bmp");
  Header.name = reinterpret_cast<Bytef*>(HeaderName.data());
  Header.os = 3;
  const QByteArray Standard = ZlibDeflate(Payload, 31, &Header);
  QByteArray Check;
  ASSERT_TRUE(ZlibInflate(Standard, Check, 31));  // a valid gzip file indeed
  ASSERT_EQ(Check, Payload);

  QByteArray OffByOne = PackMember(Payload, 8, "1");
  // MTIME holds the checksum most significant byte first, so raising its last byte by one breaks
  // the check.
  OffByOne[7] = static_cast<char>(OffByOne[7] + 1);  // last MTIME byte
  QByteArray Zero = PackMember(Payload, 0, "");
  Zero.replace(4, 4, QByteArray(4, '\0'));

  for (const QByteArray& Bytes : {Standard, OffByOne, Zero}) {
    SCOPED_TRACE(Bytes.left(12).toHex().toStdString());
    QByteArray Written;
    try {
      Decompress(Bytes, Written);
      ADD_FAILURE() << "no failure";
    } catch (const EDecompressionError& E) {
      EXPECT_EQ(E.Message(), "incorrect data check");
    }
    // A failed check leaves the destination untouched.
    EXPECT_TRUE(Written.isEmpty());
  }
}

TEST(DecompressGzipMember, TruncatedMemberFailsAtEveryLength) {
  const QByteArray Member = PackMember(SampleData(600), 8, "1");
  // Every prefix, from empty to one byte short of the full member, must fail.
  for (qsizetype Length = 0; Length < Member.size(); ++Length) {
    SCOPED_TRACE(Length);
    QByteArray Written;
    EXPECT_THROW(Decompress(Member.left(Length), Written), EDecompressionError);
    EXPECT_TRUE(Written.isEmpty());
  }
}

TEST(DecompressGzipMember, InputThatIsNoSuchMemberFails) {
  const QByteArray Payload = SampleData(1000);
  const QByteArray Member = PackMember(Payload, 8, "1");
  QByteArray CorruptData = Member;
  // Byte 14 lies past the ten-byte header and the two bytes of the name "1", inside the deflate
  // data.
  CorruptData[14] = static_cast<char>(CorruptData[14] ^ 0x5A);  // inside the deflate data
  QByteArray WrongCm = Member;
  // Only method 8, deflate, is accepted.
  WrongCm[2] = 9;
  QByteArray WrongId2 = Member;
  WrongId2[1] = static_cast<char>(0x8C);
  // A zlib-format stream of the same payload, which is no gzip member.
  QByteArray ZlibStream(static_cast<qsizetype>(compressBound(1000)), '\0');
  uLongf ZlibLength = static_cast<uLongf>(ZlibStream.size());
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(ZlibStream.data()), &ZlibLength,
                     reinterpret_cast<const Bytef*>(Payload.constData()), 1000),
            Z_OK);
  ZlibStream.truncate(static_cast<qsizetype>(ZlibLength));

  struct Case {
    const char* What;
    QByteArray Bytes;
  };
  const Case Cases[] = {
      {"empty", ""},
      {"signature only", Hex("1f8b0808")},
      {"plain text", "This is not a compressed member at all, just some text."},
      {"zlib stream", ZlibStream},
      {"wrong ID2", WrongId2},
      {"wrong CM", WrongCm},
      {"corrupt deflate data", CorruptData},
      {"name without terminating zero", Hex("1f8b080800000001000050726576696577427574746f6e73")},
      {"header and name, no data", Hex("1f8b0808000000010000310000000000000000")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    QByteArray Written;
    EXPECT_THROW(Decompress(C.Bytes, Written), EDecompressionError);
    EXPECT_TRUE(Written.isEmpty());
  }
}

// Data that inflate to more than the bound fail, with nothing written, before
// the output grows past it; up to the bound they are read whole.
TEST(DecompressGzipMember, DataLargerThanTheBoundFail) {
  // A payload equal to the bound still fits; a bound of 0 admits only an empty payload.
  const struct {
    qsizetype PayloadSize;
    qint64 MaxSize;
    bool Fits;
  } Cases[] = {
      {100000, 100000, true},
      {100001, 100000, false},
      {100000, 0, false},
      {0, 0, true},
      {3000000, 1000, false},
      // A member of about 16 KB that inflates to one byte more than the default bound.
      {qsizetype(kMaxGzipMemberSize) + 1, kMaxGzipMemberSize, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.PayloadSize);
    // Zeros compress to far less than their size, so a small member can exceed the bound.
    const QByteArray Payload(Case.PayloadSize, '\0');
    QBuffer Source;
    Source.setData(PackMember(Payload, 8, "1"));
    Source.open(QIODevice::ReadOnly);
    QByteArray Written;
    QBuffer Dest(&Written);
    Dest.open(QIODevice::WriteOnly);
    if (Case.Fits) {
      EXPECT_EQ(DecompressGzipMember(Source, Dest, Case.MaxSize), "1");
      EXPECT_EQ(Written, Payload);
    } else {
      try {
        // The default bound is reached through the call without a size argument.
        if (Case.MaxSize == kMaxGzipMemberSize)
          DecompressGzipMember(Source, Dest);
        else
          DecompressGzipMember(Source, Dest, Case.MaxSize);
        ADD_FAILURE() << "no failure";
      } catch (const EDecompressionError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("The uncompressed data are larger than %1 bytes").arg(Case.MaxSize));
      }
      EXPECT_TRUE(Written.isEmpty());
    }
  }
}

TEST(CompressedStreams, UnwritableDestRaisesStreamError) {
  QByteArray Target;
  QBuffer Dest(&Target);
  // A read-only destination makes every write fail.
  Dest.open(QIODevice::ReadOnly);

  QBuffer Plain;
  Plain.setData(SampleData(100));
  Plain.open(QIODevice::ReadOnly);
  EXPECT_THROW(CompressStreamZlib(Plain, Dest, TZCompressionLevel::zcDefault), EStreamError);

  QBuffer Member;
  Member.setData(PackMember("payload", 8, "1"));
  Member.open(QIODevice::ReadOnly);
  EXPECT_THROW(DecompressGzipMember(Member, Dest), EStreamError);
  // Neither call leaves anything in the target.
  EXPECT_TRUE(Target.isEmpty());
}

}  // namespace
