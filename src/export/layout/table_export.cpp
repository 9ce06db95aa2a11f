/*
 * Shared steps of the table writers: creating the layout matrix from one settings value, closing
 * pages in it with their paper and name, filtering views by printability, and opening the written
 * file.
 */
#include "export/layout/table_export.h"

#include <QDesktopServices>
#include <QUrl>

#include "objects/report_page.h"
#include "objects/view.h"

TfrxTableExport::~TfrxTableExport() = default;

TfrxIEMatrix& TfrxTableExport::CreateMatrix(const TfrxIEMatrixSettings& Settings, TfrxPageSizeUnit PageSize) {
  FMatrix = std::make_unique<TfrxIEMatrix>(Settings);
  FMatrix->Printable = ExportNotPrintable;
  FMatrix->Report = Report;
  FPageSize = PageSize;
  return *FMatrix;
}

TfrxIEMPage* TfrxTableExport::AddPageToMatrix(const TfrxComponent& Page, int Index) {
  const auto* page = dynamic_cast<const TfrxReportPage*>(&Page);
  if (!page || !FMatrix) return nullptr;
  // The unit chosen at CreateMatrix picks the page's size in pixels or its paper size; margins
  // pass as the page holds them.
  const bool pixels = FPageSize == TfrxPageSizeUnit::psPixels;
  FMatrix->AddPage(page->Orientation(), pixels ? page->Width() : page->PaperWidth(),
                   pixels ? page->Height() : page->PaperHeight(), page->LeftMargin, page->TopMargin, page->RightMargin,
                   page->BottomMargin, page->MirrorMargins, Index);
  // AddPage has just appended a record, so LastPage is not null here.
  TfrxIEMPage* added = FMatrix->LastPage();
  added->PageName = page->Name();
  added->PrintOnPreviousPage = page->PrintOnPreviousPage;
  return added;
}

TfrxView* TfrxTableExport::ExportedView(TfrxComponent& Obj) const {
  auto* view = dynamic_cast<TfrxView*>(&Obj);
  return view && (view->Printable || ExportNotPrintable) ? view : nullptr;
}

void TfrxTableExport::OpenWrittenFile(bool Wanted, const QString& File) const {
  // Nothing is opened when the output went to a stream or the export runs as another's slave.
  if (!Wanted || Stream || SlaveExport) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(File.isEmpty() ? FileName : File));
}
