/*
 * Checks the paper-size table and its lookup: 66 entries in strictly ascending order from 1 to 68,
 * and null from frxFindPaperSize for any number not in the table.
 */
#include "platform/paper_sizes.h"

#include <gtest/gtest.h>

namespace {

TEST(frxPaperSizes, TableIsSortedWithoutGaps48And49) {
  const auto sizes = frxPaperSizes();
  ASSERT_EQ(sizes.size(), 66u);
  // Strictly increasing numbers rule out duplicates, and 66 entries spanning 1 to 68 leave exactly
  // two numbers unused, which the lookup test shows are 48 and 49.
  for (size_t i = 1; i < sizes.size(); ++i) EXPECT_LT(sizes[i - 1].Number, sizes[i].Number);
  EXPECT_EQ(sizes.front().Number, 1);
  EXPECT_EQ(sizes.back().Number, 68);
}

TEST(frxFindPaperSize, KnownAndMissingNumbers) {
  const struct {
    int Number;
    int Width;
    int Height;
  } known[] = {{9, 2100, 2970},   {1, 2159, 2794},  {4, 4318, 2794},
               {26, 8636, 11176}, {47, 2200, 2200}, {68, 3220, 4450}};
  for (const auto& k : known) {
    const TfrxPaperSize* size = frxFindPaperSize(k.Number);
    ASSERT_NE(size, nullptr) << k.Number;
    EXPECT_EQ(size->Width, k.Width) << k.Number;
    EXPECT_EQ(size->Height, k.Height) << k.Number;
  }
  // DMPAPER_USER is checked with the out-of-range numbers, so it has no table entry either.
  for (int missing : {0, -1, 48, 49, 69, DMPAPER_USER}) EXPECT_EQ(frxFindPaperSize(missing), nullptr) << missing;
}

}  // namespace
