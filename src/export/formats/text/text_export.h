#pragma once

#include <QString>
#include <string>
#include <vector>

#include "export/layout/text_grid_export.h"

struct TfrxExportFormat;

class TfrxIEMObject;

// The plain-text export: each page laid on a grid of character cells sized
// from its own texts, every text written at its place with its alignment,
// frames drawn with "|" and "-" when asked, runs of empty columns
// squeezed, and a form feed after each page.
class TfrxSimpleTextExport : public TfrxTextGridExport {
 public:
  TfrxSimpleTextExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool PageBreaks = true;
  bool Frames = false;
  bool EmptyLines = false;

  QString GetDescription() const override { return QStringLiteral("Archivo de Texto"); }
  QString ShortName() const override { return QStringLiteral("txt"); }
  void StartPage(TfrxComponent& Page, int Index) override;
  void FinishPage(TfrxComponent& Page, int Index) override;

 private:
  // The character grid of one page: Columns x Rows cells, row after row.
  // A cell is a byte of an 8-bit code page, or one character (a code
  // point) for UTF-8, so that columns line up by characters either way.
  template <class Cell>
  struct TGrid {
    int Columns = 0, Rows = 0;
    std::vector<Cell> Cells;
    void Put(long long Column, long long Row, Cell C);
  };

  void MeasureCharacters();
  template <class Cell>
  void WritePage(const TfrxComponent& Page, const std::vector<int>& Order);
  template <class Cell>
  void Draw(TGrid<Cell>& Grid, const TfrxIEMObject& Obj) const;
  template <class Cell>
  static void SqueezeEmptyColumns(TGrid<Cell>& Grid);
  template <class Cell>
  void WriteRows(const TGrid<Cell>& Grid);

  // Width and height of one character cell, in report pixels.
  double pX = 65535, pY = 65535;
};

// The format as the window and the command line offer it (text_registration.cpp).
TfrxExportFormat frxSimpleTextExportFormat();
