/*
 * Builds the sheet's page, band and views. The page owns the band and the band owns each view, so
 * the sheet's raw pointers stay valid only while Page lives.
 */
#include "barcode_sheet.h"

TBarcodeSheet MakeBarcodeSheet(int Count, double BandWidth, double BandHeight) {
  TBarcodeSheet sheet;
  sheet.Page = std::make_unique<TfrxReportPage>();
  sheet.Page->SetName(QStringLiteral("Page1"));
  sheet.Page->SetDefaults();
  auto band = std::make_unique<TfrxMasterData>();
  sheet.Band = band.get();
  band->SetName(QStringLiteral("MasterData1"));
  band->SetBounds(0, 0, BandWidth, BandHeight);
  sheet.Page->Add(std::move(band));
  // A Count of zero or less leaves Views empty and the band bare.
  for (int i = 0; i < Count; ++i) {
    auto view = std::make_unique<TfrxBarCodeView>();
    view->SetName(QStringLiteral("Barcode%1").arg(i + 1));
    sheet.Views.push_back(view.get());
    sheet.Band->Add(std::move(view));
  }
  return sheet;
}
