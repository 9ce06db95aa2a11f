#include "objects/html_tags.h"

#include <QStringView>
#include <cmath>

namespace {

// Sub- and superscripts are two thirds of the default size.
int SmallSize(int DefSize) { return static_cast<int>(std::nearbyint(DefSize / 1.5)); }

bool StartsWith(const QString& Line, int At, QLatin1StringView Tag) {
  return QStringView(Line).mid(At).startsWith(Tag, Qt::CaseInsensitive);
}

// The colour of a font tag's value: a double-quoted "#RRGGBB", or a colour
// name without its "cl" prefix. False when the value names no colour.
bool ValueColor(const QString& Value, TColor& Color) {
  if (Value.size() >= 4 && Value.startsWith(QLatin1StringView("\"#")) && Value.endsWith(QLatin1Char('"'))) {
    bool Ok = false;
    const uint Rgb = Value.mid(2, Value.size() - 3).toUInt(&Ok, 16);
    if (!Ok) return false;
    Color = static_cast<TColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
    return true;
  }
  return !Value.isEmpty() && IdentToColor(QStringLiteral("cl") + Value, Color);
}

}  // namespace

void TfrxHTMLTagsList::SetDefaults(TColor DefColor, int DefSize, int DefStyle) {
  FDefColor = FColor = DefColor;
  FDefSize = FSize = DefSize;
  FDefStyle = FStyle = DefStyle;
  FAddY = 0;
  FDontWrap = false;
}

void TfrxHTMLTagsList::Clear() {
  FLines.clear();
  FPosition = 1;
}

void TfrxHTMLTagsList::NewLine() { FLines.emplace_back(); }

void TfrxHTMLTagsList::SplitLine(int Index, int At) {
  TfrxHTMLTags& Line = FLines[Index];
  TfrxHTMLTags Rest(Line.begin() + At, Line.end());
  Line.erase(Line.begin() + At, Line.end());
  FLines.insert(FLines.begin() + Index + 1, std::move(Rest));
}

void TfrxHTMLTagsList::Truncate(int Index) {
  if (Index < Count()) FLines.erase(FLines.begin() + Index, FLines.end());
}

void TfrxHTMLTagsList::AddTag() {
  TfrxHTMLTag Tag;
  Tag.Position = FPosition;
  Tag.Size = FSize;
  Tag.AddY = FAddY;
  Tag.Style = FStyle;
  Tag.Color = FColor;
  Tag.Small = FSize != FDefSize;
  Tag.DontWRAP = FDontWrap;
  const TfrxHTMLTag* Previous = nullptr;
  for (auto Line = FLines.rbegin(); Line != FLines.rend() && !Previous; ++Line)
    if (!Line->empty()) Previous = &Line->back();
  if (!AllowTags)
    Tag.Default = true;
  else if (Previous)
    Tag.Default = Tag.Style == Previous->Style && Tag.Color == Previous->Color && Tag.Size == Previous->Size &&
                  Tag.AddY == Previous->AddY && Tag.DontWRAP == Previous->DontWRAP;
  else
    Tag.Default = Tag.Style == FDefStyle && Tag.Color == FDefColor && Tag.Size == FDefSize;
  FLines.back().push_back(Tag);
}

// Recognises the tag at Line[At] ('<'): removes it, applies it and moves
// the position counter past it. False when it is no tag, so that the '<'
// stays as text.
bool TfrxHTMLTagsList::ParseTag(QString& Line, int At) {
  struct TSimpleTag {
    QLatin1StringView Text;
    void (*Apply)(TfrxHTMLTagsList&);
  };
  static const TSimpleTag Tags[] = {
      {QLatin1StringView("<b>"), [](TfrxHTMLTagsList& L) { L.FStyle |= 1; }},
      {QLatin1StringView("<i>"), [](TfrxHTMLTagsList& L) { L.FStyle |= 2; }},
      {QLatin1StringView("<u>"), [](TfrxHTMLTagsList& L) { L.FStyle |= 4; }},
      {QLatin1StringView("</b>"), [](TfrxHTMLTagsList& L) { L.FStyle &= ~1; }},
      {QLatin1StringView("</i>"), [](TfrxHTMLTagsList& L) { L.FStyle &= ~2; }},
      {QLatin1StringView("</u>"), [](TfrxHTMLTagsList& L) { L.FStyle &= ~4; }},
      {QLatin1StringView("<strike>"), [](TfrxHTMLTagsList& L) { L.FStyle |= 8; }},
      {QLatin1StringView("</strike>"), [](TfrxHTMLTagsList& L) { L.FStyle &= ~8; }},
      {QLatin1StringView("<sub>"),
       [](TfrxHTMLTagsList& L) {
         L.FSize = SmallSize(L.FDefSize);
         L.FAddY = 1;
       }},
      {QLatin1StringView("<sup>"),
       [](TfrxHTMLTagsList& L) {
         L.FSize = SmallSize(L.FDefSize);
         L.FAddY = 0;
       }},
      {QLatin1StringView("</sub>"),
       [](TfrxHTMLTagsList& L) {
         L.FSize = L.FDefSize;
         L.FAddY = 0;
       }},
      {QLatin1StringView("</sup>"),
       [](TfrxHTMLTagsList& L) {
         L.FSize = L.FDefSize;
         L.FAddY = 0;
       }},
      {QLatin1StringView("<nowrap>"), [](TfrxHTMLTagsList& L) { L.FDontWrap = true; }},
      {QLatin1StringView("</nowrap>"), [](TfrxHTMLTagsList& L) { L.FDontWrap = false; }},
      {QLatin1StringView("</font>"), [](TfrxHTMLTagsList& L) { L.FColor = L.FDefColor; }},
  };
  for (const TSimpleTag& Tag : Tags) {
    if (StartsWith(Line, At, Tag.Text)) {
      Tag.Apply(*this);
      Line.remove(At, Tag.Text.size());
      FPosition += static_cast<int>(Tag.Text.size());
      return true;
    }
  }
  if (StartsWith(Line, At, QLatin1StringView("<font color"))) return ParseFontColor(Line, At);
  // Any other three characters in angle brackets vanish without effect.
  if (At + 4 < Line.size() && Line[At + 4] == QLatin1Char('>')) {
    Line.remove(At, 5);
    FPosition += 5;
    return true;
  }
  return false;
}

bool TfrxHTMLTagsList::ParseFontColor(QString& Line, int At) {
  qsizetype Pos = Line.indexOf(QLatin1Char('='), At + 11);
  if (Pos < 0) return false;
  ++Pos;
  while (Pos < Line.size() && Line[Pos] == QLatin1Char(' ')) ++Pos;
  qsizetype End = Line.indexOf(QLatin1Char('>'), Pos);
  const qsizetype ValueEnd = End < 0 ? Line.size() : End;
  TColor Color = clBlack;
  if (!ValueColor(Line.mid(Pos, ValueEnd - Pos), Color)) return false;
  const qsizetype Length = (End < 0 ? Line.size() : End + 1) - At;
  FColor = Color;
  Line.remove(At, Length);
  FPosition += static_cast<int>(Length);
  return true;
}

void TfrxHTMLTagsList::ExpandHTMLTags(QString& Line) {
  const std::size_t Before = FLines.back().size();
  int At = 0;
  while (At < Line.size()) {
    if (AllowTags && Line[At] == QLatin1Char('<') && ParseTag(Line, At)) continue;
    AddTag();
    ++FPosition;
    ++At;
  }
  if (FLines.back().size() == Before) {
    AddTag();
    Line = QStringLiteral(" ");
  }
  FPosition += 2;
}
