/*
 * Common setup of the CSV and plain-text exports: Start opens the output and sets up the matrix,
 * each page clears the matrix and adds its views, and texts go through Encode before Write sends
 * the bytes out.
 */
#include "export/layout/text_grid_export.h"

#include "export/layout/ie_matrix.h"
#include "objects/view.h"
#include "platform/property_builder.h"
#include "storage/code_page.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxTextEncoding>() {
  // Names in the order of TfrxTextEncoding's values.
  static const TEnumInfo info{{"ANSI", "OEM", "UTF8"}};
  return info;
}

TfrxTextGridExport::~TfrxTextGridExport() = default;

bool TfrxTextGridExport::Start() {
  if (!OpenOutput()) return false;
  TfrxIEMatrixSettings settings;
  // No pictures, wrapped texts and no tags: only plain text reaches the grid, and half-pixel
  // merging keeps the page's columns.
  settings.CropAreaFill = true;
  settings.Inaccuracy = kWysiwygInaccuracy;
  settings.DeleteHTMLTags = true;
  settings.Images = false;
  settings.WrapText = true;
  settings.ShowProgress = false;
  settings.FramesOptimization = true;
  CreateMatrix(settings);
  if (Encoding == teUTF8 && UTF8BOM) Write("\xEF\xBB\xBF");
  return true;
}

void TfrxTextGridExport::StartPage(TfrxComponent&, int) { FMatrix->Clear(); }

void TfrxTextGridExport::ExportObject(TfrxComponent& Obj) {
  if (dynamic_cast<TfrxView*>(&Obj)) FMatrix->AddObject(Obj);
}

void TfrxTextGridExport::Finish() {
  // The matrix is released before the output closes; the file opens only when the export did not
  // fail.
  FMatrix.reset();
  CloseOutput();
  OpenWrittenFile(OpenAfterExport && !ExportFailed());
}

void TfrxTextGridExport::SetOEMCodepage(bool Value) {
  if (Value)
    Encoding = teOEM;
  else if (Encoding == teOEM)
    Encoding = teANSI;
}

std::string TfrxTextGridExport::Encode(const QString& Text) const {
  switch (Encoding) {
    case teOEM:
      return EncodeOemCodePage(Text);
    case teUTF8:
      return Text.toStdString();
    default:
      return EncodeCodePage(Text);
  }
}

void TfrxTextGridExport::Write(const std::string& Bytes) { WriteOutput(Bytes.data(), qint64(Bytes.size())); }
