#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSizeF>
#include <algorithm>
#include <functional>
#include <vector>

#include "export/core/export_filter.h"
#include "export/core/preview_pages_export.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "platform/canvas_test_fonts.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

// What the filter writes of the pages, without dialogs or progress.
inline QByteArray ExportToBytes(TfrxPreviewPages& Pages, TfrxCustomExportFilter& Filter) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Filter.Stream = &buffer;
  Filter.ShowDialog = false;
  Filter.ShowProgress = false;
  EXPECT_TRUE(::Export(Pages, &Filter));
  return buffer.data();
}

// Gives the picture view a picture of one colour, kept in the pages'
// picture cache.
inline void SetSolidPicture(TfrxPictureView& View, TfrxPreviewPages& Pages, const QColor& Color, QSize Size) {
  QImage image(Size, QImage::Format_RGB32);
  image.fill(Color);
  QBuffer png;
  png.open(QIODevice::ReadWrite);
  image.save(&png, "PNG");
  png.seek(0);
  View.Picture().LoadFromStream(png);
  View.ImageIndex = Pages.AddPicture(View.Picture());
}

// A text object of a test page: text, place and size in pixels, and the
// settings the table writers read.
struct TMemoSpec {
  QString Text;
  double Left, Top, Width, Height;
  TfrxFormatKind Kind = TfrxFormatKind::fkText;
  TfrxHAlign HAlign = TfrxHAlign::haLeft;
  int Frame = 0;  // TfrxFrameType bits
  // Further settings of the text object (font, fill, link ...).
  std::function<void(TfrxMemoView&)> Setup = nullptr;
  // An anchor of this name on the object's page.
  QString Anchor = {};
  // When set, a picture of this colour takes the place of the text object.
  TColor Picture = clNone;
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
    const bool pictures = std::any_of(PageSpecs.begin(), PageSpecs.end(), [](const auto& specs) {
      return std::any_of(specs.begin(), specs.end(), [](const TMemoSpec& spec) { return spec.Picture != clNone; });
    });
    TfrxPictureView* picture = nullptr;
    if (pictures) {
      picture = static_cast<TfrxPictureView*>(page.Add(std::make_unique<TfrxPictureView>()));
      picture->SetName("PictureTemplate");
      picture->KeepAspectRatio = false;
    }
    // A template of its own for each text object with further settings.
    std::vector<TfrxMemoView*> setups;
    for (const auto& specs : PageSpecs)
      for (const TMemoSpec& spec : specs)
        if (spec.Setup) {
          setups.push_back(static_cast<TfrxMemoView*>(page.Add(std::make_unique<TfrxMemoView>())));
          setups.back()->SetName(QStringLiteral("Setup%1").arg(setups.size()));
        }
    size_t nextSetup = 0;
    Pages.Initialize();
    Pages.Engine.Running = true;
    Pages.AddSourcePage(&page);
    TfrxComponent* source = page.Objects(0);
    for (const auto& specs : PageSpecs) {
      Pages.AddPage(&page);
      for (const TMemoSpec& spec : specs) {
        if (!spec.Anchor.isEmpty()) Pages.AddAnchor(spec.Anchor);
        if (spec.Picture != clNone) {
          // A picture view's fill does not survive loading: the colour is
          // the picture's.
          SetSolidPicture(*picture, Pages,
                          QColor(spec.Picture & 0xFF, (spec.Picture >> 8) & 0xFF, (spec.Picture >> 16) & 0xFF), {8, 8});
          picture->SetBounds(spec.Left, spec.Top, spec.Width, spec.Height);
          Pages.AddObject(picture);
          continue;
        }
        auto* m = spec.Setup ? setups[nextSetup++] : static_cast<TfrxMemoView*>(source);
        m->SetText(spec.Text);
        m->SetBounds(spec.Left, spec.Top, spec.Width, spec.Height);
        m->DisplayFormat().Kind = spec.Kind;
        m->HAlign = spec.HAlign;
        m->Frame().Typ = spec.Frame;
        if (spec.Setup) spec.Setup(*m);
        Pages.AddObject(m);
      }
    }
    Pages.Finish();
    Pages.Engine.Running = false;
  }

  // What the filter writes of the pages, without dialogs or progress.
  QByteArray Export(TfrxCustomExportFilter& Filter) { return ExportToBytes(Pages, Filter); }
};
