/*
 * Tests that TfrxPrintOptions starts with one fixed set of new-report values, that Clear brings
 * every changed setting back to them, and that Assign copies only part of the settings.
 * ChangeEverything moves the same fourteen fields away from the values ExpectNew checks. Applying
 * both helpers to one object, with Clear between them, shows that Clear resets each field and not
 * just some of them.
 */
#include <gtest/gtest.h>

#include "storage/print_options.h"

namespace {

// Every setting away from its new-report value.
void ChangeEverything(TfrxPrintOptions& Options) {
  Options.Copies = 4;
  Options.Collate = false;
  Options.PageNumbers = "1,3";
  Options.Printer = "Oficina";
  Options.PrintMode = pmSplit;
  Options.PrintOnSheet = 8;
  Options.PrintPages = ppOdd;
  Options.Reverse = true;
  Options.ShowDialog = false;
  Options.SwapPageSize = true;
  Options.PrnOutFileName = "salida.prn";
  Options.Duplex = TfrxDuplexMode::dmHorizontal;
  Options.SplicingLine = 7;
  Options.PagesOnSheet = 2;
}

// Checks the same fourteen fields that ChangeEverything sets. A field added to both helpers is
// then covered by the Clear test as well.
void ExpectNew(const TfrxPrintOptions& Options) {
  EXPECT_EQ(Options.Copies, 1);
  EXPECT_TRUE(Options.Collate);
  EXPECT_EQ(Options.PageNumbers, "");
  EXPECT_EQ(Options.Printer, "Por defecto");
  EXPECT_EQ(Options.PrintMode, pmDefault);
  EXPECT_EQ(Options.PrintOnSheet, 0);
  EXPECT_EQ(Options.PrintPages, ppAll);
  EXPECT_FALSE(Options.Reverse);
  EXPECT_TRUE(Options.ShowDialog);
  EXPECT_FALSE(Options.SwapPageSize);
  EXPECT_EQ(Options.PrnOutFileName, "");
  EXPECT_EQ(Options.Duplex, TfrxDuplexMode::dmNone);
  // SplicingLine starts at 3, not 0, so Clear has to set it explicitly.
  EXPECT_EQ(Options.SplicingLine, 3);
  EXPECT_EQ(Options.PagesOnSheet, 0);
}

TEST(TfrxPrintOptions, NewAndClearedOptionsHaveTheNewReportValues) {
  TfrxPrintOptions options;
  ExpectNew(options);
  ChangeEverything(options);
  // Clear is called on an object whose every field was changed, so a field that Clear skips fails
  // the check that follows.
  options.Clear();
  ExpectNew(options);
}

// The job-only settings are not copied: a copy made to restore the options
// after a job keeps the duplex choice and output file of the job.
TEST(TfrxPrintOptions, AssignCopiesTheStoredSettingsAndTheSplicingLineOnly) {
  TfrxPrintOptions source;
  ChangeEverything(source);
  TfrxPrintOptions target;
  target.Assign(source);
  EXPECT_EQ(target.Copies, 4);
  EXPECT_FALSE(target.Collate);
  EXPECT_EQ(target.PageNumbers, "1,3");
  EXPECT_EQ(target.Printer, "Oficina");
  EXPECT_EQ(target.PrintMode, pmSplit);
  EXPECT_EQ(target.PrintOnSheet, 8);
  EXPECT_EQ(target.PrintPages, ppOdd);
  EXPECT_TRUE(target.Reverse);
  EXPECT_FALSE(target.ShowDialog);
  EXPECT_EQ(target.SplicingLine, 7);
  // These four fields still hold the target's new values because Assign does not copy them:
  // SwapPageSize, PrnOutFileName, Duplex and PagesOnSheet. SplicingLine, checked just above, is
  // copied.
  EXPECT_FALSE(target.SwapPageSize);
  EXPECT_EQ(target.PrnOutFileName, "");
  EXPECT_EQ(target.Duplex, TfrxDuplexMode::dmNone);
  EXPECT_EQ(target.PagesOnSheet, 0);
}

}  // namespace
