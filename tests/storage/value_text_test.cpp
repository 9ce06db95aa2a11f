/*
 * Checks FloatToStr, which prints a double in general format with at most 15 significant digits
 * and a decimal separator chosen by the caller, and TryStrToFloat, which reads such text back.
 * Exponents are written as E and the power, with no plus sign or padding. The output must not
 * depend on the C library's LC_NUMERIC setting.
 */
#include "storage/value_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "test_printers.h"

namespace {

TEST(FloatToStr, GeneralFormatWithFifteenSignificantDigits) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {37.7953, "37.7953"},
      {0.1 + 0.2, "0.3"},  // 15 digits hide the binary noise
      {1.0 / 3, "0.333333333333333"},
      {123456789012345, "123456789012345"},
      {1234567890123456, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {100, "100"},
      {1e15, "1E15"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value, '.'), c.Text) << c.Value;
}

TEST(FloatToStr, UsesTheGivenSeparator) {
  EXPECT_EQ(FloatToStr(3.25, ','), "3,25");
  EXPECT_EQ(FloatToStr(-2.5e-9, ','), "-2,5E-9");
}

// A GUI application sets the C library's locale from the user's: under a
// Spanish one the C library writes "1,2e+02", which once read 120 as 1.2.
TEST(FloatToStr, IgnoresTheCLibrarysNumericLocale) {
  // Saves the current locale name so that it can be restored afterwards.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "es_ES.UTF-8")) GTEST_SKIP() << "no es_ES.UTF-8 locale (tools/setup test makes it)";
  const QString wide = FloatToStr(718.1107, '.'), round = FloatToStr(120, ','), small = FloatToStr(-2.5e-9, ',');
  // Restored before the checks, so later tests run under the previous locale whatever the results
  // are.
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(wide, "718.1107");
  EXPECT_EQ(round, "120");
  EXPECT_EQ(small, "-2,5E-9");
}

TEST(TryStrToFloat, AcceptsCommaOrPeriod) {
  for (QChar separator : {QChar('.'), QChar(',')}) {
    for (double v : {0.0, 1.5, -37.7953, 1e-5, 1.23456789012346e15, 1e20}) {
      double back = 0;
      // Each value is printed with each separator and must read back to the same double, so
      // TryStrToFloat accepts a comma as well as a period.
      ASSERT_TRUE(TryStrToFloat(FloatToStr(v, separator), back)) << FloatToStr(v, separator).toStdString();
      EXPECT_DOUBLE_EQ(back, v);
    }
  }
  double v = 0;
  EXPECT_FALSE(TryStrToFloat(u"abc", v));
  // Empty text is rejected rather than read as zero.
  EXPECT_FALSE(TryStrToFloat(u"", v));
}

}  // namespace
