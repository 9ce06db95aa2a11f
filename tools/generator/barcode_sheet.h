#pragma once

#include <memory>
#include <vector>

#include "objects/bands.h"
#include "objects/barcode_view.h"
#include "objects/report_page.h"

// A template page of A4 paper whose one master band holds Count barcode
// views, named Barcode1, Barcode2 ...; the caller sets their symbology, text
// and place before each printing of the band.
struct TBarcodeSheet {
  std::unique_ptr<TfrxReportPage> Page;
  TfrxMasterData* Band = nullptr;
  std::vector<TfrxBarCodeView*> Views;
};
TBarcodeSheet MakeBarcodeSheet(int Count, double BandWidth, double BandHeight);
