/*
 * Property tables and copying for a text object's conditional appearance and display format. Each
 * class info has no parent and a factory, and lists the fields that reading and writing go
 * through. Each Assign copies every published field of its class.
 */
#include "objects/memo_parts.h"

#include "platform/property_builder.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxFormatKind>() {
  // The names follow the declaration order of TfrxFormatKind, starting with fkText.
  static const TEnumInfo info{{"fkText", "fkNumeric", "fkDateTime", "fkBoolean"}};
  return info;
}

// A new highlight therefore shows red text until a Font is loaded or assigned.
TfrxHighlight::TfrxHighlight() { Font.Color = clRed; }

const TClassInfo& TfrxHighlight::StaticClassInfo() {
  using P = TProperty<TfrxHighlight>;
  using H = TfrxHighlight;
  static const TClassInfo info{"TfrxHighlight",
                               nullptr,
                               [] { return std::make_unique<TfrxHighlight>(); },
                               {
                                   P::Field("Active", &H::Active).Default(0),
                                   P::Accessors("Font", [](const H& h) { return const_cast<TFont*>(&h.Font); }),
                                   P::Field("Color", &H::Color).Default(clNone),
                                   P::Field("Condition", &H::Condition),
                               }};
  return info;
}

void TfrxHighlight::Assign(const TfrxHighlight& Source) {
  Active = Source.Active;
  // The font is copied through its own Assign, not by a member copy.
  Font.Assign(Source.Font);
  Color = Source.Color;
  Condition = Source.Condition;
}

const TClassInfo& TfrxFormat::StaticClassInfo() {
  using P = TProperty<TfrxFormat>;
  using F = TfrxFormat;
  static const TClassInfo info{"TfrxFormat",
                               nullptr,
                               [] { return std::make_unique<TfrxFormat>(); },
                               {
                                   P::Field("DecimalSeparator", &F::DecimalSeparator),
                                   P::Field("ThousandSeparator", &F::ThousandSeparator),
                                   P::Field("FormatStr", &F::FormatStr),
                                   P::Field("Kind", &F::Kind).Default(0),
                               }};
  return info;
}

void TfrxFormat::Assign(const TfrxFormat& Source) {
  DecimalSeparator = Source.DecimalSeparator;
  ThousandSeparator = Source.ThousandSeparator;
  FormatStr = Source.FormatStr;
  Kind = Source.Kind;
}
