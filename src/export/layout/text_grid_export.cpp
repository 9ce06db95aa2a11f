#include "export/layout/text_grid_export.h"

#include "export/layout/ie_matrix.h"
#include "objects/view.h"
#include "storage/code_page.h"

TfrxTextGridExport::~TfrxTextGridExport() = default;

bool TfrxTextGridExport::Start() {
  if (!OpenOutput()) return false;
  TfrxIEMatrixSettings settings;
  settings.CropAreaFill = true;
  settings.Inaccuracy = kWysiwygInaccuracy;
  settings.DeleteHTMLTags = true;
  settings.Images = false;
  settings.WrapText = true;
  settings.ShowProgress = false;
  settings.FramesOptimization = true;
  CreateMatrix(settings);
  return true;
}

void TfrxTextGridExport::StartPage(TfrxComponent&, int) { FMatrix->Clear(); }

void TfrxTextGridExport::ExportObject(TfrxComponent& Obj) {
  if (dynamic_cast<TfrxView*>(&Obj)) FMatrix->AddObject(Obj);
}

void TfrxTextGridExport::Finish() {
  FMatrix.reset();
  CloseOutput();
  OpenWrittenFile(OpenAfterExport && !ExportFailed());
}

std::string TfrxTextGridExport::Encode(const QString& Text) const {
  return OEMCodepage ? EncodeOemCodePage(Text) : EncodeCodePage(Text);
}

void TfrxTextGridExport::Write(const std::string& Bytes) { WriteOutput(Bytes.data(), qint64(Bytes.size())); }
