/*
 * Converts attribute values between plain text and the escaped form kept inside an item's
 * attribute text. EscapeAttributeText writes only decimal numeric references, while
 * UnescapeAttributeText also accepts four named entities. ValueToAttributeText chooses a text form
 * by the variant's type and sends only string-like values through the escaper.
 */
#include "storage/xml_escape.h"

#include <QDate>
#include <QLocale>

#include "platform/exception.h"
#include "storage/value_text.h"

namespace {

// Line feed and carriage return are escaped too, because XML attribute-value normalization would
// turn raw ones into blanks when the text is read back.
bool NeedsEscape(char16_t c) { return c == 10 || c == 13 || c == '"' || c == '&' || c == '<' || c == '>'; }

}  // namespace

QString EscapeAttributeText(const QString& Value) {
  // When no character needs escaping, the input is returned as it is and no new string is built.
  qsizetype i = 0;
  while (i < Value.size() && !NeedsEscape(Value[i].unicode())) ++i;
  if (i == Value.size()) return Value;

  QString out;
  out.reserve(Value.size() + 16);
  out.append(QStringView(Value).left(i));
  for (; i < Value.size(); ++i) {
    const char16_t c = Value[i].unicode();
    if (!NeedsEscape(c)) {
      out.append(QChar(c));
    } else if (c == '&' && QStringView(Value).mid(i, 6) == u"&quot;") {
      out.append(u"&#34;");
      i += 5;
    } else {
      out.append(u"&#");
      // The code point is written in decimal: '<' (60) gives &#60; and a line feed gives &#10;.
      out.append(QString::number(int(c)));
      out.append(u';');
    }
  }
  return out;
}

namespace {

// The character a numeric reference names. Codes above the 16-bit range give
// a surrogate pair; codes outside Unicode the replacement character.
QString CharacterOfCode(QStringView digits) {
  bool ok = false;
  const int code = digits.toInt(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
  if (code < 0 || code > 0x10FFFF) return QString(QChar::ReplacementCharacter);
  const char32_t c = char32_t(code);
  return QString::fromUcs4(&c, 1);
}

}  // namespace

QString UnescapeAttributeText(const QString& Value) {
  qsizetype amp = Value.indexOf(u'&');
  if (amp < 0) return Value;
  QString out;
  out.reserve(Value.size());
  qsizetype copied = 0;
  const QStringView v(Value);
  // An ampersand in the last position cannot start a reference, so the loop stops before it. It is
  // copied with the tail after the loop.
  for (; amp >= 0 && amp < v.size() - 1; amp = Value.indexOf(u'&', amp)) {
    QString produced;
    qsizetype consumed = 0;
    // The ampersand must be followed by at least '#', one digit and ';'. The semicolon is searched
    // from amp + 3, so &#60; at 0 gives the digits "60" and consumes 5 characters.
    if (v[amp + 1] == u'#' && v.size() - amp - 1 >= 3) {
      const qsizetype semicolon = Value.indexOf(u';', amp + 3);
      if (semicolon >= 0) {
        produced = CharacterOfCode(v.mid(amp + 2, semicolon - amp - 2));
        consumed = semicolon + 1 - amp;
      }
    } else {
      static const std::pair<QStringView, QChar> kEntities[] = {
          {u"&quot;", u'"'}, {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};
      for (const auto& [entity, ch] : kEntities) {
        if (v.mid(amp, entity.size()) == entity) {
          produced = ch;
          consumed = entity.size();
          break;
        }
      }
    }
    if (consumed == 0) {  // nothing to replace: the ampersand stays
      ++amp;
      continue;
    }
    // Unchanged characters are copied in runs since the last replacement, not one by one.
    out.append(v.mid(copied, amp - copied));
    out.append(produced);
    amp += consumed;
    copied = amp;
  }
  out.append(v.mid(copied));
  return out;
}

QString ValueToAttributeText(const QVariant& Value) {
  switch (Value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return QString::number(Value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
      return FloatToStr(Value.toDouble());
    case QMetaType::QDate:
      return QLocale::system().toString(Value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
      // Only the date part of a date-time is written; the time is dropped.
      return QLocale::system().toString(Value.toDateTime().date(), QLocale::ShortFormat);
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
      return EscapeAttributeText(Value.toString());
    case QMetaType::Bool:
      return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
      return {};
  }
}
