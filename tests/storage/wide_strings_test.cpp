/*
 * Checks TfrxWideStrings, a list of lines that SetText splits on CR, LF, CR LF and U+2028 and that
 * Text joins with a CR LF after every line. The parameterised suite fixes the splitting rules: CR
 * LF, even when U+2028 follows, is one break, while LF CR, CR CR and U+2028 CR are two. A final
 * break adds no line. Further tests cover editing by index and the EListError raised for an index
 * outside the list, which leaves the list unchanged.
 */
#include "storage/wide_strings.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include <QStringList>
#include <string>
#include <vector>

namespace {

// UTF-8 copies, so that a failure prints readable lines.
std::vector<std::string> Utf8(const QStringList& Lines) {
  std::vector<std::string> result;
  for (const QString& line : Lines) result.push_back(line.toStdString());
  return result;
}

// One splitting case: the input text and the lines expected from it.
struct SplitCase {
  const char* label;  // also the case's test name
  QString text;
  QStringList lines;
};

class WideStringsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WideStringsSplit, SplitsIntoLines) {
  const SplitCase& c = GetParam();
  TfrxWideStrings list;
  list.SetText(c.text);
  // Compared as UTF-8 vectors so that a mismatch prints readable lines; Count is checked as well,
  // so that it must agree with Lines.
  EXPECT_EQ(Utf8(list.Lines()), Utf8(c.lines)) << c.label;
  EXPECT_EQ(list.Count(), int(c.lines.size())) << c.label;
}

// U+2028 LINE SEPARATOR, which the splitter treats as a break of its own.
const QString kLS(QChar(0x2028));

// gtest calls this overload to print a parameter, so each case shows its label, its input and the
// expected lines instead of raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.label << ": " << ::testing::PrintToString(c.text.toStdString()) << " -> "
      << ::testing::PrintToString(Utf8(c.lines));
}

// The last argument names each instance after its label, so labels must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Breaks, WideStringsSplit,
    ::testing::Values(
        SplitCase{"Empty", QString(), {}}, SplitCase{"NoBreak", QStringLiteral("abc"), {QStringLiteral("abc")}},
        SplitCase{"CrLfIsOneBreak", QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"LfCrIsTwoBreaks", QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        SplitCase{"LoneCr", QStringLiteral("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"LoneLf", QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"LineSeparator",
                  QStringLiteral("a") + kLS + QStringLiteral("b"),
                  {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"CrLfLsIsOneBreak",
                  QStringLiteral("a\r\n") + kLS + QStringLiteral("b"),
                  {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"LsCrIsTwoBreaks",
                  QStringLiteral("a") + kLS + QStringLiteral("\rb"),
                  {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        SplitCase{"CrCrIsTwoBreaks", QStringLiteral("a\r\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        SplitCase{"TrailingBreakAddsNoLine", QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        SplitCase{
            "TrailingDoubleBreakKeepsOneEmptyLine", QStringLiteral("a\r\n\r\n"), {QStringLiteral("a"), QString()}},
        SplitCase{"BreakAloneIsOneEmptyLine", QStringLiteral("\n"), {QString()}},
        SplitCase{"LeadingBreak", QStringLiteral("\r\nb"), {QString(), QStringLiteral("b")}},
        SplitCase{"OtherCharactersKept", QStringLiteral("\tx y\u00e9"), {QStringLiteral("\tx y\u00e9")}}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.label); });

TEST(WideStrings, TextEndsEveryLineWithCRLF) {
  TfrxWideStrings list;
  // An empty list gives empty text, not a lone CR LF.
  EXPECT_EQ(list.Text(), QString());
  list.Add(QStringLiteral("uno"));
  list.Add(QString());
  list.Add(QStringLiteral("tres"));
  // Every line gets its own CR LF, empty lines included, so three lines give three breaks.
  EXPECT_EQ(list.Text(), QStringLiteral("uno\r\n\r\ntres\r\n"));
}

TEST(WideStrings, MixedBreaksNormaliseToCRLF) {
  TfrxWideStrings list(QStringLiteral("a\nb\rc") + QChar(0x2028) + QStringLiteral("d"));
  EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
  // Reading and setting again is stable.
  TfrxWideStrings again(list.Text());
  // Text always ends in CR LF and a trailing break adds no line, so reading that text back gives
  // an equal list.
  EXPECT_EQ(again, list);
}

TEST(WideStrings, SettingTextReplacesLines) {
  TfrxWideStrings list(QStringLiteral("x\ny\nz"));
  list.SetText(QStringLiteral("only"));
  EXPECT_EQ(Utf8(list.Lines()), std::vector<std::string>{"only"});
  list.SetText(QString());
  EXPECT_EQ(list.Count(), 0);
}

TEST(WideStrings, ListOperations) {
  TfrxWideStrings list;
  // Add returns the index of the new line.
  EXPECT_EQ(list.Add(QStringLiteral("b")), 0);
  EXPECT_EQ(list.Add(QStringLiteral("d")), 1);
  list.Insert(0, QStringLiteral("a"));
  list.Insert(2, QStringLiteral("c"));
  list.Insert(4, QStringLiteral("e"));  // at Count: appends
  EXPECT_EQ(list.Text().toStdString(), "a\r\nb\r\nc\r\nd\r\ne\r\n");

  EXPECT_EQ(list.IndexOf(QStringLiteral("c")), 2);
  // IndexOf compares case-sensitively and returns -1 when no line matches.
  EXPECT_EQ(list.IndexOf(QStringLiteral("C")), -1);
  EXPECT_EQ(list.IndexOf(QStringLiteral("zz")), -1);

  // Deleting b leaves a c d e, so index 1 now holds c.
  list.Delete(1);
  list.SetStrings(0, QStringLiteral("A"));
  EXPECT_EQ(list[0], QStringLiteral("A"));
  EXPECT_EQ(list.Strings(1), QStringLiteral("c"));
  EXPECT_EQ(list.Count(), 4);

  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
}

TEST(WideStrings, IndexOutOfRangeRaises) {
  TfrxWideStrings list(QStringLiteral("a\nb"));
  EXPECT_THROW(list.Strings(2), EListError);
  EXPECT_THROW(list.Strings(-1), EListError);
  EXPECT_THROW(list.SetStrings(2, QString()), EListError);
  EXPECT_THROW(list.Delete(2), EListError);
  EXPECT_THROW(list.Insert(3, QString()), EListError);
  // The failed calls leave both lines in place.
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
