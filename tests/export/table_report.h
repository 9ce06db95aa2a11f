#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSizeF>
#include <vector>

#include "export/export_filter.h"
#include "export/preview_pages_export.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "platform/canvas_test_fonts.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

// A text object of a test page: text, place and size in pixels, and the
// settings the table writers read.
struct TMemoSpec {
  QString Text;
  double Left, Top, Width, Height;
  TfrxFormatKind Kind = TfrxFormatKind::fkText;
  TfrxHAlign HAlign = TfrxHAlign::haLeft;
  int Frame = 0;  // TfrxFrameType bits
};

// A prepared report whose pages hold the text objects given per page; the
// pages (A4) have no margins.
struct TTableReport {
  TfrxReport Report;
  TfrxPreviewPages& Pages = Report.PreviewPages();

  // Paper: width and height in millimetres (A4 unless given).
  explicit TTableReport(const std::vector<std::vector<TMemoSpec>>& PageSpecs, const QString& PageName = "Page1",
                        QSizeF Paper = {210, 297}) {
    EnsureFontDatabase();
    frxRegisterClasses();
    TfrxReportPage page;
    page.SetName(PageName);
    if (Paper != QSizeF(210, 297)) {
      page.SetSizeAndDimensions(256, Paper.width(), Paper.height());
      page.UpdateDimensions();
    }
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 0;
    page.Add(std::make_unique<TfrxMemoView>())->SetName("Template");
    Pages.Initialize();
    Pages.Engine.Running = true;
    Pages.AddSourcePage(&page);
    TfrxComponent* source = page.Objects(0);
    for (const auto& specs : PageSpecs) {
      Pages.AddPage(&page);
      for (const TMemoSpec& spec : specs) {
        auto* m = static_cast<TfrxMemoView*>(source);
        m->SetText(spec.Text);
        m->SetBounds(spec.Left, spec.Top, spec.Width, spec.Height);
        m->DisplayFormat().Kind = spec.Kind;
        m->HAlign = spec.HAlign;
        m->Frame().Typ = spec.Frame;
        Pages.AddObject(m);
      }
    }
    Pages.Finish();
    Pages.Engine.Running = false;
  }

  // What the filter writes of the pages, without dialogs or progress.
  QByteArray Export(TfrxCustomExportFilter& Filter) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Filter.Stream = &buffer;
    Filter.ShowDialog = false;
    Filter.ShowProgress = false;
    EXPECT_TRUE(::Export(Pages, &Filter));
    return buffer.data();
  }
};
