/*
 * Checks escaping of attribute text. EscapeAttributeText writes &, <, >, double quote, CR and LF
 * as decimal references and also rewrites an existing &quot; as &#34;. UnescapeAttributeText
 * decodes decimal references and named entities in a single pass, and malformed numbers make it
 * raise EConvertError. ValueToAttributeText turns a QVariant into escaped attribute text: booleans
 * become 1 and 0, floats go through FloatToStr, and invalid or unsupported kinds become empty
 * text.
 */
#include "storage/xml_escape.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include <QDate>

#include "platform/exception.h"
#include "storage/value_text.h"

namespace {

// One pair of plain and escaped text, written as UTF-16 literals so that non-ASCII characters need
// no further encoding.
struct EscapeCase {
  const char16_t* Plain;
  const char16_t* Escaped;
};

TEST(EscapeAttributeText, ReplacesExactlyTheSixCharactersByDecimalReferences) {
  const EscapeCase cases[] = {
      {u"", u""},
      {u"plain text", u"plain text"},
      {u"a&b", u"a&#38;b"},
      {u"1 < 2 > 0", u"1 &#60; 2 &#62; 0"},
      {u"say \"hi\"", u"say &#34;hi&#34;"},
      {u"line\r\nnext", u"line&#13;&#10;next"},
      {u"already &quot;quoted&quot;", u"already &#34;quoted&#34;"},
      {u"tab\tand ñ € stay", u"tab\tand ñ € stay"},
      // A long text (the classic implementation takes another path there).
      {u"0123456789012345678901234567890123456789 & \"x\" &quot;",
       u"0123456789012345678901234567890123456789 &#38; &#34;x&#34; &#34;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EscapeAttributeText(QString::fromUtf16(c.Plain)), QString::fromUtf16(c.Escaped))
        << QString::fromUtf16(c.Plain).toStdString();
}

TEST(UnescapeAttributeText, DecodesReferencesAndEntitiesOnce) {
  const EscapeCase cases[] = {
      {u"a&b", u"a&#38;b"},
      {u"A", u"&#65;"},
      {u"a&b", u"a&b"},  // lone ampersand survives
      {u"&", u"&"},      // ampersand as last character
      {u"\"<>&", u"&quot;&lt;&gt;&amp;"},
      {u"&lt;", u"&amp;lt;"},  // the result is never scanned again
      {u"&#12", u"&#12"},      // no semicolon: stays as it is
      {u"x&#6", u"x&#6"},      // too short for a reference
      {u"😀", u"&#128512;"},    // beyond 16 bits: a surrogate pair
      {u"\r\n", u"&#13;&#10;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnescapeAttributeText(QString::fromUtf16(c.Escaped)), QString::fromUtf16(c.Plain))
        << QString::fromUtf16(c.Escaped).toStdString();
}

TEST(UnescapeAttributeText, MalformedNumberIsAConversionError) {
  // Both a non-digit inside the number and a value too large raise EConvertError instead of
  // passing the text through.
  EXPECT_THROW(UnescapeAttributeText("&#4x;"), EConvertError);
  EXPECT_THROW(UnescapeAttributeText("&#99999999999;"), EConvertError);
}

TEST(EscapeAttributeText, RoundTripsEveryCharacterItEscapes) {
  const QString text = "<a href=\"x\">&amp; \r\n 'q' &quot;</a>";
  // &quot; is taken as an escaped double quote, so it comes back as one.
  QString expected = text;
  // Every other escaped character comes back exactly as written, including the &amp; in the input.
  expected.replace("&quot;", "\"");
  EXPECT_EQ(UnescapeAttributeText(EscapeAttributeText(text)), expected);
}

TEST(ValueToAttributeText, FormatsEachKindOfValue) {
  EXPECT_EQ(ValueToAttributeText(QVariant(-42)), "-42");
  // A value beyond 32 bits keeps all its digits.
  EXPECT_EQ(ValueToAttributeText(QVariant(qint64(5000000000))), "5000000000");
  EXPECT_EQ(ValueToAttributeText(QVariant(true)), "1");
  EXPECT_EQ(ValueToAttributeText(QVariant(false)), "0");
  // String values are escaped the same way as attribute text.
  EXPECT_EQ(ValueToAttributeText(QVariant(QString("a\"b"))), "a&#34;b");
  EXPECT_EQ(ValueToAttributeText(QVariant(1.5)), FloatToStr(1.5));
  // Three characters, so 1.5 is written with a one-character separator and no exponent.
  EXPECT_EQ(ValueToAttributeText(QVariant(1.5)).size(), 3);
  // Dates produce some text, though its form is not fixed here.
  EXPECT_FALSE(ValueToAttributeText(QVariant(QDate(2024, 3, 9))).isEmpty());
  EXPECT_EQ(ValueToAttributeText(QVariant()), "");
  // A string list yields empty text, just as an invalid QVariant does.
  EXPECT_EQ(ValueToAttributeText(QVariant(QStringList{"a"})), "");
}

}  // namespace
