/*
 * Drives the report's prepared pages through one run: the constructor clears them and marks the
 * engine running, and the caller then adds templates, starts pages and prints bands at a running
 * vertical position, which is mirrored into Engine.CurY. Finish stops the engine and closes the
 * pages.
 */
#include "report_run.h"

#include "storage/outline.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

TReportRun::TReportRun(TfrxReport& Report) : FReport(Report), FPages(Report.PreviewPages()) {
  FPages.Clear();
  FPages.Initialize();
  FPages.Engine.Running = true;
}

void TReportRun::AddTemplate(TfrxComponent& Page) { FPages.AddSourcePage(&Page); }

void TReportRun::StartPage(TfrxComponent& Page) {
  FPages.AddPage(&Page);
  FPages.IncLogicalPageNumber();
  FCurY = 0;
  FPages.Engine.CurY = 0;
}

void TReportRun::PrintBand(TfrxComponent& Band) {
  PrintBandAt(Band, FCurY);
  // Advancing by the band's height stacks each next band directly below this one.
  FCurY += Band.Height();
  FPages.Engine.CurY = FCurY;
}

void TReportRun::PrintBandAt(TfrxComponent& Band, double Top) {
  Band.SetTop(Top);
  FPages.AddObject(&Band);
}

void TReportRun::AddOutline(const QString& Text, int Level) {
  TfrxCustomOutline& outline = FPages.Outline();
  outline.LevelRoot();
  // Descent stops where the outline has no entries, so with an empty outline a Level 1 entry lands
  // at the top level.
  for (int i = 0; i < Level && outline.Count() > 0; ++i) outline.LevelDown(outline.Count() - 1);
  // The current position is truncated to an int for the entry.
  outline.AddItem(Text, int(FCurY));
}

void TReportRun::AddAnchor(const QString& Text) { FPages.AddAnchor(Text); }

void TReportRun::Finish() {
  FPages.ResetLogicalPageNumber();
  FPages.Engine.Running = false;
  FPages.Finish();
}
