#pragma once

#include <QString>
#include <span>

#include "objects/component_ref.h"
#include "objects/view.h"

class TfrxChild;

// A horizontal (or vertical) strip of a page that holds views. In prepared
// pages it keeps its class, position and size; it draws nothing itself.
// The settings below are the report engine's; the viewer reads and writes
// them back. Each subclass publishes the ones that concern it.
class TfrxBand : public TfrxReportComponent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  bool Vertical = false;
  QString OnAfterCalcHeight;

  bool AllowSplit = false;
  bool KeepChild = false;
  bool PrintChildIfInvisible = false;
  bool StartNewPage = false;
  bool Stretched = false;

  // The band printed after this one. Fails with "Circular child reference
  // is not allowed" (leaving the child as it was) when Value's chain of
  // children leads back to this band.
  TfrxChild* Child() const { return FChild.Get(); }
  void SetChild(TfrxChild* Value);

  // The band kind's number for exports: TfrxReportTitle 0 ... TfrxOverlay
  // 17; 0 for any other class.
  int BandNumber() const;
  // The class name without "Tfrx" and without "Band".
  QString BandName() const;

  // Bands always write t.
  QString ComponentLevelDiff(const TfrxComponent& Source) const override;

 private:
  TfrxComponentRef<TfrxChild> FChild;
};

class TfrxReportTitle : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxReportSummary : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxChild : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxPageHeader : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool PrintOnFirstPage = true;
};

class TfrxPageFooter : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool PrintOnFirstPage = true;
  bool PrintOnLastPage = true;
};

class TfrxHeader : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool ReprintOnNewPage = false;
};

class TfrxFooter : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxColumnHeader : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxColumnFooter : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// A band printed once per data record.
class TfrxDataBand : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  int Columns = 0;
  double ColumnWidth = 0;
  double ColumnGap = 0;
  TfrxComponent* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TfrxComponent* Value) { FDataSet.Set(Value); }
  QString DataSetName;
  bool FooterAfterEach = false;
  bool KeepFooter = false;
  bool KeepHeader = false;
  bool KeepTogether = false;
  QString OutlineText;
  bool PrintIfDetailEmpty = false;
  int RowCount = 0;
  QString OnMasterDetail;

 private:
  TfrxComponentRef<TfrxComponent> FDataSet;
};

class TfrxMasterData : public TfrxDataBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxDetailData : public TfrxDataBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxSubdetailData : public TfrxDataBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxDataBand4 : public TfrxDataBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxDataBand5 : public TfrxDataBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxDataBand6 : public TfrxDataBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TfrxGroupHeader : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString Condition;
  bool DrillDown = false;
  bool ExpandDrillDown = false;
  bool KeepTogether = false;
  bool ReprintOnNewPage = false;
  QString OutlineText;
  bool ResetPageNumbers = false;
  bool ShowFooterIfDrillDown = false;
  bool ShowChildIfDrillDown = false;
  QString DrillName;

  // The component-level difference, then DrillName when DrillDown is set.
  QString Diff(const TfrxComponent* Source) const override;
};

class TfrxGroupFooter : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool HideIfSingleDataRecord = false;
};

class TfrxOverlay : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool PrintOnTop = false;
};

// An invisible band used as a plain container.
class TfrxNullBand : public TfrxBand {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Always carries l and t after the attribute text.
  QString AllDiff(const TfrxComponent* Source) const override;
};

// The numbered band kinds, TfrxReportTitle (0) to TfrxOverlay (17), by number.
std::span<const TClassInfo* const> frxBandKinds();

// Property entries of the engine settings that several band kinds publish.
namespace frx_band_props {
TPropInfo AllowSplit();
TPropInfo Child();
TPropInfo KeepChild();
TPropInfo PrintChildIfInvisible();
TPropInfo StartNewPage();
TPropInfo Stretched();
}  // namespace frx_band_props
