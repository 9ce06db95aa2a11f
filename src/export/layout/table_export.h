#pragma once

#include <QString>
#include <memory>

#include "export/core/export_filter.h"
#include "export/layout/ie_matrix.h"

class TfrxView;

// Boundaries closer than half a pixel are one edge that rounding split in
// two: what the reader sees as one line stays one column (Wysiwyg).
inline constexpr double kWysiwygInaccuracy = 0.5;
// Without Wysiwyg, edges within 10 pixels (about 2.6 mm, less than a line of
// 9-point text) share a column: fewer, wider cells, easier to edit than a
// faithful copy of the page.
inline constexpr double kLooseInaccuracy = 10;

inline double frxInaccuracy(bool Wysiwyg) { return Wysiwyg ? kWysiwygInaccuracy : kLooseInaccuracy; }

// Where a writer wants the page size of each page record.
enum class TfrxPageSizeUnit { psMillimetres, psPixels };

// Base of the writers that lay the pages out in a table (TfrxIEMatrix): the
// matrix made from one settings value, pages handed over in one call, the
// views a writer takes, and the written file opened afterwards when asked.
class TfrxTableExport : public TfrxCustomExportFilter {
 public:
  using TfrxCustomExportFilter::TfrxCustomExportFilter;
  ~TfrxTableExport() override;

 protected:
  // A new matrix with Settings, replacing any earlier one; its Printable
  // and Report are the filter's ExportNotPrintable and Report.
  TfrxIEMatrix& CreateMatrix(const TfrxIEMatrixSettings& Settings,
                             TfrxPageSizeUnit PageSize = TfrxPageSizeUnit::psMillimetres);
  // Closes Page in the matrix: orientation, size, margins, mirror flag,
  // name and the print-on-previous-page flag. Null, and nothing added, for
  // a component that is no report page.
  TfrxIEMPage* AddPageToMatrix(const TfrxComponent& Page, int Index);
  // Obj as a view when the export takes it: printable, or every view with
  // ExportNotPrintable; null otherwise.
  TfrxView* ExportedView(TfrxComponent& Obj) const;
  // Opens File (FileName when empty) with the desktop's application for it,
  // when Wanted and the export wrote a file of its own (no stream, no slave).
  void OpenWrittenFile(bool Wanted, const QString& File = {}) const;

  std::unique_ptr<TfrxIEMatrix> FMatrix;

 private:
  TfrxPageSizeUnit FPageSize = TfrxPageSizeUnit::psMillimetres;
};
