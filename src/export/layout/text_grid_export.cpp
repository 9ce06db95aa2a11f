#include "export/layout/text_grid_export.h"

#include <QDesktopServices>
#include <QUrl>

#include "export/layout/ie_matrix.h"
#include "objects/view.h"
#include "storage/code_page.h"

TfrxTextGridExport::~TfrxTextGridExport() = default;

bool TfrxTextGridExport::Start() {
  if (!OpenOutput()) return false;
  FMatrix = std::make_unique<TfrxIEMatrix>();
  TfrxIEMatrix& m = *FMatrix;
  m.Background = false;
  m.BackgroundImage = false;
  m.Printable = ExportNotPrintable;
  m.AreaFill = false;
  m.CropAreaFill = true;
  m.Inaccuracy = 0.5;
  m.DeleteHTMLTags = true;
  m.Images = false;
  m.WrapText = true;
  m.ShowProgress = false;
  m.FramesOptimization = true;
  return true;
}

void TfrxTextGridExport::StartPage(TfrxComponent&, int) { FMatrix->Clear(); }

void TfrxTextGridExport::ExportObject(TfrxComponent& Obj) {
  if (dynamic_cast<TfrxView*>(&Obj)) FMatrix->AddObject(Obj);
}

void TfrxTextGridExport::Finish() {
  FMatrix.reset();
  CloseOutput();
  if (OpenAfterExport && !Stream && !SlaveExport && !ExportFailed())
    QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

std::string TfrxTextGridExport::Encode(const QString& Text) const {
  return OEMCodepage ? EncodeOemCodePage(Text) : EncodeCodePage(Text);
}

void TfrxTextGridExport::Write(const std::string& Bytes) { WriteOutput(Bytes.data(), qint64(Bytes.size())); }
