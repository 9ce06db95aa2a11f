#include "export/formats/pdf/pdf_format.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string_view>

#include "platform/exception.h"

char* PdfFormatFloat(char* Out, double Value) {
  if (!std::isfinite(Value)) Value = 0;
  // Most values are far from a rounding tie: hundredths as an integer are
  // exact then. Near a tie the exact decimal conversion decides.
  const double hundredths = Value * 100;
  const double rounded = std::nearbyint(hundredths);
  if (std::fabs(hundredths) < 1e12 && std::fabs(std::fabs(hundredths - std::trunc(hundredths)) - 0.5) > 1e-6) {
    long long n = static_cast<long long>(rounded);
    if (n < 0) {
      *Out++ = '-';
      n = -n;
    }
    Out = std::to_chars(Out, Out + 20, n / 100).ptr;
    *Out++ = '.';
    *Out++ = char('0' + n % 100 / 10);
    *Out++ = char('0' + n % 10);
    return Out;
  }
  char buffer[kPdfFloatChars];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, 2);
  if (error != std::errc()) throw Exception(QStringLiteral("The number %1 cannot be written to a PDF file").arg(Value));
  // A value that rounds to zero from below would print as "-0.00".
  const char* start = std::string_view(buffer, std::size_t(end - buffer)) == "-0.00" ? buffer + 1 : buffer;
  return std::copy(start, static_cast<const char*>(end), Out);
}

void PdfAppendFloat(QByteArray& Out, double Value) {
  char buffer[kPdfFloatChars];
  Out.append(buffer, PdfFormatFloat(buffer, Value) - buffer);
}

QByteArray PdfFloat(double Value) {
  QByteArray text;
  PdfAppendFloat(text, Value);
  return text;
}

QByteArray PdfRef(int Number) { return QByteArray::number(Number) + " 0 R"; }

QByteArray PdfEscape(const QByteArray& Bytes) {
  QByteArray out;
  out.reserve(Bytes.size() + 8);
  for (char c : Bytes) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '(':
        out += "\\(";
        break;
      case ')':
        out += "\\)";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

QByteArray PdfHexUnits(QStringView Text) {
  static const char kDigits[] = "0123456789ABCDEF";
  QByteArray out(Text.size() * 4, Qt::Uninitialized);
  char* digit = out.data();
  for (QChar c : Text) {
    const unsigned u = c.unicode();
    *digit++ = kDigits[(u >> 12) & 15];
    *digit++ = kDigits[(u >> 8) & 15];
    *digit++ = kDigits[(u >> 4) & 15];
    *digit++ = kDigits[u & 15];
  }
  return out;
}

QByteArray PdfDeflate(const QByteArray& Data) {
  // Most streams are a page's few kilobytes of operators. zlib clears its
  // hash table and sets up its window for every stream, which at the full
  // 32 KB window costs more than compressing a small page; a window just
  // large enough for the data (and a hash table to match) gives the same
  // output size at a fraction of the set-up.
  int windowBits = 9;
  while (windowBits < 15 && (qsizetype(1) << windowBits) < Data.size() + 262) ++windowBits;
  const int memLevel = std::clamp(windowBits - 7, 1, 8);
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  const uLong bound = deflateBound(&stream, uLong(Data.size()));
  QByteArray out(qsizetype(bound), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.constData()));
  stream.avail_in = uInt(Data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(bound);
  const int result = deflate(&stream, Z_FINISH);
  const uLong size = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END)
    throw Exception(QStringLiteral("A PDF stream of %1 bytes could not be compressed").arg(Data.size()));
  out.truncate(qsizetype(size));
  return out;
}

int PdfRoundEven(double Value) { return int(std::nearbyint(Value)); }

QByteArray PdfToUnicodeCMap(const QByteArray& Name, const QByteArray& CodeSpace,
                            const std::vector<QByteArray>& Entries) {
  // Readers accept at most 100 entries per "beginbfchar" block.
  QByteArray blocks;
  for (std::size_t first = 0; first < Entries.size(); first += 100) {
    const std::size_t last = std::min(Entries.size(), first + 100);
    blocks += QByteArray::number(qulonglong(last - first)) + " beginbfchar\r\n";
    for (std::size_t i = first; i < last; ++i) blocks += Entries[i];
    blocks += "endbfchar\r\n";
  }
  return "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
         "<< /Registry (Adobe)\r\n/Ordering (UCS)\r\n/Supplement 0\r\n>> def\r\n/CMapName /" +
         Name + " def\r\n/CMapType 2 def\r\n1 begincodespacerange\r\n" + CodeSpace + "\r\nendcodespacerange\r\n" +
         blocks + "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
}
