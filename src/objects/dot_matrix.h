#pragma once

#include <QString>

#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "objects/view.h"

// Dot-matrix print styles, as bits of a FontStyle set. Bold, italic and
// underline also show in the screen font; the others only reach the printer.
enum TfrxDMPFontStyle : int {
  fsxBold = 1,
  fsxItalic = 2,
  fsxUnderline = 4,
  fsxSuperScript = 8,
  fsxSubScript = 16,
  fsxCondensed = 32,
  fsxWide = 64,
  fsx12cpi = 128,
  fsx15cpi = 256,
};

// A page of a dot-matrix report: laid out on a grid of character cells
// (fr1CharX by fr1CharY pixels), in the fixed font Courier New 12 points.
class TfrxDMPPage : public TfrxReportPage {
 public:
  TfrxDMPPage();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int FontStyle() const { return FFontStyle; }
  // Rebuilds the page's font and passes the set on to every object of the
  // page that takes its parent's font.
  void SetFontStyle(int Value);

  // The report page's behaviour, then the paper rounded to whole cells.
  // A page being read keeps the paper it was stored with.
  void SetPaperSize(int Value) override;
  void SetPaperWidth(double Value) override;
  void SetPaperHeight(double Value) override;
  // The report page's defaults, then margins of one cell and the paper cut
  // down to whole cells.
  void SetDefaults() override;

 private:
  void RoundPaperToCells();

  int FFontStyle = 0;
};

// A text object of a dot-matrix report: whole cells, fixed font, no gaps.
class TfrxDMPMemoView : public TfrxCustomMemoView {
 public:
  TfrxDMPMemoView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  int FontStyle() const { return FFontStyle; }
  // Also makes the font the object's own.
  void SetFontStyle(int Value);
  // On a dot-matrix page, taking the parent's font also takes its FontStyle.
  void SetParentFont(bool Value) override;
  bool TruncOutboundText = false;

  // Positions and sizes snap to whole cells.
  void SetLeft(double Value) override;
  void SetTop(double Value) override;
  void SetWidth(double Value) override;
  void SetHeight(double Value) override;

  // The memo's difference, then FontStyle where it differs from Source's.
  QString Diff(const TfrxComponent* Source) const override;

  // The memo's height and width for its text, in whole cells.
  double CalcHeight() override;
  double CalcWidth();

 protected:
  // The frame goes round the cells widened by half a cell on every side, so
  // that adjacent framed memos share their frame lines as the printer's line
  // characters do.
  void DrawFrame() override;

 private:
  void ApplyFixedFont();

  int FFontStyle = 0;
};

// A line of a dot-matrix report: it runs through the middle of cells.
class TfrxDMPLineView : public TfrxCustomLineView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  int FontStyle() const { return FFontStyle; }
  // Also makes the font the object's own.
  void SetFontStyle(int Value);
  // On a dot-matrix page, taking the parent's font also takes its FontStyle.
  void SetParentFont(bool Value) override;

  void SetLeft(double Value) override;
  void SetTop(double Value) override;
  void SetWidth(double Value) override;

  // The view difference, then FontStyle where it differs from Source's.
  QString Diff(const TfrxComponent* Source) const override;

 private:
  int FFontStyle = 0;
};

// A raw printer command (the bytes as hexadecimal pairs, or as decimal
// values each after "#"), placed on whole cells.
class TfrxDMPCommand : public TfrxView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  QString Command;

  void SetLeft(double Value) override;
  void SetTop(double Value) override;

  // The view difference, then Command where it differs from Source's.
  QString Diff(const TfrxComponent* Source) const override;
};
