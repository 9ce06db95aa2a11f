/*
 * Table-driven checks of ExpandPageRange, which turns a range text and page count into page
 * numbers as strings, and of the EConvertError raised on malformed text.
 */
#include "export/core/page_range.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace {

struct RangeCase {
  const char* Text;
  int PageCount;
  QStringList Expected;
};

TEST(ExpandPageRange, Cases) {
  // An open end "3-" runs to PageCount, a reversed range gives nothing, and duplicates and the
  // written order are kept.
  const RangeCase Cases[] = {
      {"", 5, {}},
      {"   ", 5, {}},
      {"1,3,5-7", 9, {"1", "3", "5", "6", "7"}},
      {"3-", 5, {"3", "4", "5"}},
      {"5-3", 5, {}},
      {"2,2", 5, {"2", "2"}},
      {" 1 - 2 , 4 ", 5, {"1", "2", "4"}},
      {"8-9", 5, {"8", "9"}},  // numbers beyond the pages are kept; the walk has no such page
      {"4,1-2", 5, {"4", "1", "2"}},
  };
  for (const RangeCase& C : Cases) EXPECT_EQ(ExpandPageRange(C.Text, C.PageCount), C.Expected) << C.Text;
}

TEST(ExpandPageRange, MalformedTextIsAConversionError) {
  for (const char* Text : {"1,,2", "-3", "a", "1-2-3x", ",1"})
    EXPECT_THROW(ExpandPageRange(Text, 5), EConvertError) << Text;
}

}  // namespace
