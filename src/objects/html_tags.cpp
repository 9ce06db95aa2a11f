#include "objects/html_tags.h"

#include <QStringView>
#include <cmath>

namespace {

// Sub- and superscripts are two thirds of the default size.
int SmallSize(int DefSize) { return static_cast<int>(std::nearbyint(DefSize / 1.5)); }

bool StartsWith(const QString& Line, int At, QLatin1StringView Tag) {
  return QStringView(Line).mid(At).startsWith(Tag, Qt::CaseInsensitive);
}

// No colour name is longer; a longer value is not looked up at all.
constexpr qsizetype kLongestColorName = 64;

// The number of a run of hexadecimal digits; false when a character is no
// digit or the number needs more than 32 bits.
bool HexNumber(QStringView Digits, uint& Number) {
  Number = 0;
  int Significant = 0;
  for (QChar C : Digits) {
    const char16_t U = C.unicode();
    const int Digit = U >= '0' && U <= '9'   ? U - '0'
                      : U >= 'a' && U <= 'f' ? U - 'a' + 10
                      : U >= 'A' && U <= 'F' ? U - 'A' + 10
                                             : -1;
    if (Digit < 0) return false;
    if (Significant > 0 || Digit > 0) ++Significant;
    if (Significant > 8) return false;
    Number = Number << 4 | uint(Digit);
  }
  return true;
}

// The colour of a font tag's value: a double-quoted "#RRGGBB", or a colour
// name without its "cl" prefix. False when the value names no colour.
bool ValueColor(QStringView Value, TColor& Color) {
  if (Value.size() >= 4 && Value.startsWith(QLatin1StringView("\"#")) && Value.endsWith(QLatin1Char('"'))) {
    uint Rgb = 0;
    if (!HexNumber(Value.mid(2, Value.size() - 3), Rgb)) return false;
    Color = static_cast<TColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
    return true;
  }
  if (Value.isEmpty() || Value.size() > kLongestColorName) return false;
  return IdentToColor(QStringLiteral("cl") + Value.toString(), Color);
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
  FTags.clear();
  FEnds.clear();
  FPending.clear();
  FPosition = 1;
}

TfrxHTMLTags TfrxHTMLTagsList::operator[](int Index) const {
  const std::size_t Begin = Index > 0 ? FEnds[Index - 1] : 0;
  return TfrxHTMLTags(FTags.data() + Begin, FEnds[Index] - Begin);
}

void TfrxHTMLTagsList::CommitLine(int From, int To, bool Hyphen) {
  FTags.insert(FTags.end(), FPending.begin() + From, FPending.begin() + To);
  if (Hyphen && To > From) {
    TfrxHTMLTag Mark = FTags.back();
    Mark.DontWRAP = false;
    FTags.push_back(Mark);
  }
  FEnds.push_back(FTags.size());
}

void TfrxHTMLTagsList::Truncate(int Index) {
  if (Index >= Count()) return;
  FEnds.resize(Index);
  FTags.resize(FEnds.empty() ? 0 : FEnds.back());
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
  // Lines are never empty, so the entry before is the pending one or the
  // last one of the lines made so far.
  const TfrxHTMLTag* Previous = !FPending.empty() ? &FPending.back() : !FTags.empty() ? &FTags.back() : nullptr;
  if (!AllowTags)
    Tag.Default = true;
  else if (Previous)
    Tag.Default = Tag.Style == Previous->Style && Tag.Color == Previous->Color && Tag.Size == Previous->Size &&
                  Tag.AddY == Previous->AddY && Tag.DontWRAP == Previous->DontWRAP;
  else
    Tag.Default = Tag.Style == FDefStyle && Tag.Color == FDefColor && Tag.Size == FDefSize;
  FPending.push_back(Tag);
}

// Recognises the tag at Line[At] ('<'), applies it and gives its length;
// 0 when it is no tag, so that the '<' stays as text.
int TfrxHTMLTagsList::ParseTag(const QString& Line, int At) {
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
      return static_cast<int>(Tag.Text.size());
    }
  }
  if (StartsWith(Line, At, QLatin1StringView("<font color"))) return ParseFontColor(Line, At);
  // Any other three characters in angle brackets vanish without effect.
  if (At + 4 < Line.size() && Line[At + 4] == QLatin1Char('>')) return 5;
  return 0;
}

qsizetype TfrxHTMLTagsList::TNextChar::Find(const QString& Line, QChar C, qsizetype Start) {
  if (From < 0 || Start < From || (Found >= 0 && Start > Found)) {
    From = Start;
    Found = Line.indexOf(C, Start);
  }
  return Found;
}

int TfrxHTMLTagsList::ParseFontColor(const QString& Line, int At) {
  const qsizetype Equals = FNextEquals.Find(Line, QLatin1Char('='), At + 11);
  if (Equals < 0) return 0;
  if (Equals != FValue.Equals) {
    qsizetype Pos = Equals + 1;
    while (Pos < Line.size() && Line[Pos] == QLatin1Char(' ')) ++Pos;
    const qsizetype End = FNextClose.Find(Line, QLatin1Char('>'), Pos);
    const qsizetype ValueEnd = End < 0 ? Line.size() : End;
    FValue.Equals = Equals;
    FValue.TagEnd = End < 0 ? Line.size() : End + 1;
    FValue.Ok = ValueColor(QStringView(Line).mid(Pos, ValueEnd - Pos), FValue.Color);
  }
  if (!FValue.Ok) return 0;
  FColor = FValue.Color;
  return static_cast<int>(FValue.TagEnd - At);
}

void TfrxHTMLTagsList::ExpandHTMLTags(QString& Line) {
  FPending.clear();
  FNextEquals = {};
  FNextClose = {};
  FValue = {};
  // The visible characters are copied run by run, and only once a tag was
  // taken out.
  QString Plain;
  bool Removed = false;
  int Run = 0;  // where the visible characters not yet copied begin
  int At = 0;
  const int N = static_cast<int>(Line.size());
  while (At < N) {
    if (AllowTags && Line[At] == QLatin1Char('<')) {
      if (const int Length = ParseTag(Line, At)) {
        if (!Removed) Plain.reserve(N);
        Removed = true;
        Plain.append(QStringView(Line).mid(Run, At - Run));
        At += Length;
        Run = At;
        FPosition += Length;
        continue;
      }
    }
    AddTag();
    ++FPosition;
    ++At;
  }
  if (FPending.empty()) {
    AddTag();
    Line = QStringLiteral(" ");
  } else if (Removed) {
    Plain.append(QStringView(Line).mid(Run));
    Line = std::move(Plain);
  }
  FPosition += 2;
}
