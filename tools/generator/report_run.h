#pragma once

#include <QString>

class TfrxComponent;
class TfrxPreviewPages;
class TfrxReport;

// Writes a prepared report the way a report run does: template pages become
// source pages, and every printed band is appended to the current page as
// records of its difference from the source objects. The caller moves and
// fills the template objects between the calls.
class TReportRun {
 public:
  explicit TReportRun(TfrxReport& Report);
  TReportRun(const TReportRun&) = delete;
  TReportRun& operator=(const TReportRun&) = delete;

  // Makes the template page a source page; once per template, before use.
  void AddTemplate(TfrxComponent& Page);
  // Starts a new page made from the template; the position returns to 0.
  void StartPage(TfrxComponent& Page);
  // Prints the band at the current position and moves below it.
  void PrintBand(TfrxComponent& Band);
  // Prints the band at a fixed position (page footers), the current
  // position unchanged.
  void PrintBandAt(TfrxComponent& Band, double Top);
  double CurY() const { return FCurY; }
  // An outline entry at the current position: Level 0 at the top, Level 1
  // under the last top entry, and so on.
  void AddOutline(const QString& Text, int Level);
  void AddAnchor(const QString& Text);
  // Fills the logical page totals and closes the run.
  void Finish();

 private:
  TfrxReport& FReport;
  TfrxPreviewPages& FPages;
  double FCurY = 0;
};
