#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "objects/component_ref.h"
#include "objects/view.h"

class TfrxRichTextLayout;

// A formatted Rich Text Format document inside the view's rectangle. The
// document travels as the custom data record "RichEdit" and is kept exactly
// as it was read. It is laid out between the gaps against a reference
// resolution (that of the text engine's printer-like layout when Wysiwyg,
// else the screen's) and drawn between the fill and the frame.
class TfrxRichView : public TfrxStretcheable {
 public:
  TfrxRichView();
  ~TfrxRichView() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  bool AllowExpressions = true;
  QString ExpressionDelimiters = QStringLiteral("[,]");
  TfrxRichView* FlowTo() const { return FFlowTo.Get(); }
  void SetFlowTo(TfrxRichView* Value) { FFlowTo.Set(Value); }
  double GapX = 2;  // left and right inner margin, pixels
  double GapY = 1;  // top and bottom inner margin, pixels
  // Lay out against the printer rather than the screen.
  bool Wysiwyg = true;

  // The RTF bytes; none when the view was given no document.
  const std::optional<QByteArray>& RichText() const { return FRichText; }
  void SetRichText(std::optional<QByteArray> Value);

  // The RTF text, each byte a character of the system code page; while
  // PlainText is set, the document's text instead, paragraphs separated by
  // CR LF.
  QString GetComponentText() const override;

  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
  // The height the laid-out document needs, gaps included (stretching).
  double CalcHeight() override;

  void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const override;
  void ReadProperty(const QString& Name, QByteArrayView Value) override;

 private:
  // The document laid out for the view's current width and resolution.
  const TfrxRichTextLayout& Layout() const;

  TfrxComponentRef<TfrxRichView> FFlowTo;
  std::optional<QByteArray> FRichText;
  mutable std::unique_ptr<TfrxRichTextLayout> FLayout;
  mutable double FLayoutWidth = -1;
  mutable int FLayoutDpi = 0;
};
