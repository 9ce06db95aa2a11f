/*
 * Helpers that turn values into PDF syntax: two-decimal numbers, indirect references, escaped
 * literal strings, UTF-16 hex and deflated stream data.
 */
#include "export/pdf/pdf_format.h"

#include <zlib.h>

#include <charconv>
#include <cmath>

#include "platform/exception.h"

// Non-finite values print as 0; 3.14159 gives "3.14", and -0.004 gives "-0.00", then "0.00".
QByteArray PdfFloat(double Value) {
  if (!std::isfinite(Value)) Value = 0;
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, 2);
  if (error != std::errc()) throw Exception(QStringLiteral("The number %1 cannot be written to a PDF file").arg(Value));
  QByteArray text(buffer, int(end - buffer));
  // A value that rounds to zero from below would print as "-0.00".
  if (text == "-0.00") text = "0.00";
  return text;
}

QByteArray PdfRef(int Number) { return QByteArray::number(Number) + " 0 R"; }

// Only newline, carriage return, parentheses and backslash are escaped; every other byte passes
// unchanged.
QByteArray PdfEscape(const QByteArray& Bytes) {
  QByteArray out;
  out.reserve(Bytes.size() + 8);
  for (char c : Bytes) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// Four hex digits per UTF-16 unit, surrogate pairs as two units: "A" gives "0041".
QByteArray PdfHexUnits(QStringView Text) {
  static const char kDigits[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(Text.size() * 4);
  for (QChar c : Text) {
    const unsigned u = c.unicode();
    out += kDigits[(u >> 12) & 15];
    out += kDigits[(u >> 8) & 15];
    out += kDigits[(u >> 4) & 15];
    out += kDigits[u & 15];
  }
  return out;
}

// compressBound sizes the buffer so compress2 cannot run out; it is then cut to the bytes written.
QByteArray PdfDeflate(const QByteArray& Data) {
  uLongf size = compressBound(uLong(Data.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.constData()),
                uLong(Data.size()), Z_BEST_SPEED) != Z_OK)
    throw Exception(QStringLiteral("A PDF stream of %1 bytes could not be compressed").arg(Data.size()));
  out.truncate(qsizetype(size));
  return out;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int PdfRoundEven(double Value) { return int(std::nearbyint(Value)); }
