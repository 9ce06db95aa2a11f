#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "objects/component_ref.h"
#include "objects/view.h"

// A formatted Rich Text Format document inside the view's rectangle. The
// document travels as the custom data record "RichEdit" and is kept exactly
// as it was read.
class TfrxRichView : public TfrxStretcheable {
 public:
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
  void SetRichText(std::optional<QByteArray> Value) { FRichText = std::move(Value); }

  // The RTF text, each byte a character of the system code page.
  QString GetComponentText() const override;

  void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const override;
  void ReadProperty(const QString& Name, QByteArrayView Value) override;

 private:
  TfrxComponentRef<TfrxRichView> FFlowTo;
  std::optional<QByteArray> FRichText;
};
