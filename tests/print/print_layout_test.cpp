#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "export/core/page_range.h"
#include "print/print_layout.h"

namespace {

// Test names from the cases' own names.
template <class Case>
std::string NameOfCase(const testing::TestParamInfo<Case>& Info) {
  return Info.param.Name;
}

struct SheetCase {
  const char* Name;
  double A, B, C, D;
  TfrxSheetCount Expected;
};

void PrintTo(const SheetCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CalcPagesTest : public testing::TestWithParam<SheetCase> {};

TEST_P(CalcPagesTest, CountsPiecesAndTurnsThemWhenFewerAreNeeded) {
  const SheetCase& c = GetParam();
  const TfrxSheetCount got = CalcPages(c.A, c.B, c.C, c.D);
  EXPECT_EQ(got.X, c.Expected.X);
  EXPECT_EQ(got.Y, c.Expected.Y);
  EXPECT_EQ(got.Turned, c.Expected.Turned);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Sheets, CalcPagesTest,
                         testing::Values(
                             // An A3 page split onto A4 sheets: two turned sheets instead of four upright.
                             SheetCase{"A3PageOntoA4Sheets", 297, 420, 210, 297, {1, 2, true}},
                             // A5 pages joined onto an A4 sheet: 2 x 2 upright (rounded up), 1 x 2 turned.
                             SheetCase{"A5PagesOntoA4Sheet", 210, 297, 148, 210, {1, 2, true}},
                             // Overshooting a whole piece by less than 11 mm rounds to the nearest.
                             SheetCase{"OvershootUnder11mmRounds", 220, 100, 210, 100, {1, 1, false}},
                             SheetCase{"OvershootOf11mmAddsAPiece", 221, 100, 210, 100, {2, 1, false}},
                             SheetCase{"SameSizeIsOnePiece", 210, 297, 210, 297, {1, 1, false}},
                             // A tie keeps the upright arrangement.
                             SheetCase{"TieStaysUpright", 100, 100, 100, 100, {1, 1, false}},
                             // Sizes from a damaged file: no division by zero, no overflow.
                             SheetCase{"ZeroSheetIsOnePiece", 210, 297, 0, 0, {1, 1, false}},
                             SheetCase{"NaNSheetIsOnePiece", 210, 297, kNaN, kNaN, {1, 1, false}},
                             SheetCase{"TinySheetIsBounded", 1e6, 10, 1e-6, 10, {kMaxSheetPieces, 1, false}}),
                         NameOfCase<SheetCase>);

struct OrderCase {
  const char* Name;
  const char* Range;
  int PageCount;
  bool Reverse;
  TfrxPrintPages PrintPages;
  QList<int> Expected;  // page indices
};

void PrintTo(const OrderCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PagePassOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(PagePassOrderTest, WalksThePositionsOfTheRange) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(PagePassOrder(ExpandPageRange(c.Range, c.PageCount), c.PageCount, c.Reverse, c.PrintPages), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PagePassOrderTest,
    testing::Values(OrderCase{"EmptyRangeIsEveryPage", "", 3, false, ppAll, {0, 1, 2}},
                    OrderCase{"ListAndRange", "1,3,5-12", 12, false, ppAll, {0, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
                    OrderCase{"OpenRangeRunsToTheLastPage", "5-", 7, false, ppAll, {4, 5, 6}},
                    OrderCase{"PageBeyondTheLastIsSkipped", "2,9", 3, false, ppAll, {1}},
                    OrderCase{"OddPagesOfTwoToFive", "2-5", 6, false, ppOdd, {2, 4}},
                    OrderCase{"EvenPagesOfEveryPage", "", 5, false, ppEven, {1, 3}},
                    OrderCase{"ReverseOfOneToThree", "1-3", 5, true, ppAll, {2, 1, 0}},
                    OrderCase{"ReverseOddPages", "", 5, true, ppOdd, {4, 2, 0}},
                    // Only as many positions as there are pages.
                    OrderCase{"RepeatsBeyondThePageCount", "1,1,1", 2, false, ppAll, {0, 0}},
                    OrderCase{"NoPages", "", 0, false, ppAll, {}}),
    NameOfCase<OrderCase>);

}  // namespace
