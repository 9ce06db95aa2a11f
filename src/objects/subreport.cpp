/*
 * Sets up the sub-report placeholder's default look and property table, and keeps the two-way link
 * with its page. SetPage detaches the old page's back-reference before it stores the new page and
 * points that page back here.
 */
#include "objects/subreport.h"

#include "objects/report_page.h"
#include "storage/resources.h"

TfrxSubreport::TfrxSubreport() {
  // Clears csPreviewVisible.
  frComponentStyle &= ~csPreviewVisible;
  // The defaults are all four frame sides on, 8-point Tahoma and a silver fill.
  Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.SetSize(8);
  SetFont(font);
  SetColor(clSilver);
}

const TClassInfo& TfrxSubreport::StaticClassInfo() {
  using S = TfrxSubreport;
  using P = TProperty<S>;
  static const TClassInfo info{"TfrxSubreport",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<S>(); },
                               {P::Accessors("Page", &S::Page, &S::SetPage).AsReference(),
                                P::Field("PrintOnParent", &S::PrintOnParent).Default(0)}};
  return info;
}

QString TfrxSubreport::GetDescription() const { return frxResources().Get(QStringLiteral("obSubRep")); }

void TfrxSubreport::SetPage(TfrxReportPage* Value) {
  TfrxReportPage* old = Page();
  // Setting the same page again does nothing, so the back-link is not cleared and re-set.
  if (old == Value) return;
  // The old page's link is cleared only while it still points here, so a page already given to
  // another sub-report keeps that link.
  if (old && old->SubReport() == this) old->SetSubReport(nullptr);
  FPage.Set(Value);
  if (Value) Value->SetSubReport(this);
}
