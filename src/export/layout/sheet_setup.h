#pragma once

#include "platform/print_settings.h"

class TfrxComponent;

// The margins (millimetres) and orientation that the spreadsheet writers
// give their whole sheet: those of the first exported page.
struct TfrxSheetSetup {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  // Takes them from a report page; other components leave them as they are.
  void Take(const TfrxComponent& Page);
};
