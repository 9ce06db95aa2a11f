#pragma once

#include <QString>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/colors.h"

// The look of one visible character of a text line after its inline markup
// was taken out.
struct TfrxHTMLTag {
  int Position = 0;  // 1-based position in the engine's plain text
  int Size = 0;      // points
  int AddY = 0;      // 1 for a lowered (subscript) character
  int Style = 0;     // TFontStyle bits
  TColor Color = clBlack;
  bool Default = false;   // continues the run of the previous character
  bool Small = false;     // sub- or superscript size
  bool DontWRAP = false;  // inside a no-wrap section

  // Copies everything that makes up the look and place, not the no-wrap state.
  void AssignLook(const TfrxHTMLTag& Source) {
    Position = Source.Position;
    Size = Source.Size;
    AddY = Source.AddY;
    Style = Source.Style;
    Color = Source.Color;
    Default = Source.Default;
    Small = Source.Small;
  }
};

// The entries of one line.
using TfrxHTMLTags = std::span<const TfrxHTMLTag>;

// The markup of a text, one entry list per output line, and the state of
// the parser that fills it: the inline tags <b> <i> <u> <strike> <sub> <sup>
// <nowrap> <font color=...> and their closing forms.
//
// A source line is parsed into a pending list; wrapping then hands it out
// line by line (CommitLine), so every entry is copied once and a line never
// holds the entries of the lines after it. All lines share one array.
class TfrxHTMLTagsList {
 public:
  // Markup is interpreted; otherwise every character keeps the defaults.
  bool AllowTags = true;

  void SetDefaults(TColor DefColor, int DefSize, int DefStyle);
  // Forgets all lines and starts the position counter at 1.
  void Clear();
  // Takes the markup out of Line (rewritten) and gives every visible
  // character a pending entry, replacing the pending entries of the line
  // before. A line of markup only becomes a single space. The position
  // counter then moves past the line break.
  void ExpandHTMLTags(QString& Line);

  // The entries of the line parsed last that no line has taken yet start at
  // index 0 of these.
  TfrxHTMLTags Pending() const { return FPending; }
  TfrxHTMLTag& PendingAt(int Index) { return FPending[Index]; }
  // Makes a line of the pending entries [From, To); with Hyphen, the line
  // ends in a copy of its last entry (outside any no-wrap section).
  void CommitLine(int From, int To, bool Hyphen);

  int Count() const { return static_cast<int>(FEnds.size()); }
  TfrxHTMLTags operator[](int Index) const;
  // Entries held by all lines: grows with the text, never with its square.
  std::size_t EntryCount() const { return FTags.size(); }
  // Removes the lines from Index on.
  void Truncate(int Index);

 private:
  void AddTag();
  int ParseTag(const QString& Line, int At);
  int ParseFontColor(const QString& Line, int At);

  std::vector<TfrxHTMLTag> FTags;     // the lines' entries, line after line
  std::vector<std::size_t> FEnds;     // where each line's entries end in FTags
  std::vector<TfrxHTMLTag> FPending;  // entries of the line being wrapped

  // A colour tag's value is read once per "=" however many tags reach it,
  // and the searches for "=" and ">" move only forward through a line.
  struct TColorValue {
    qsizetype Equals = -1;  // the "=" it follows
    qsizetype TagEnd = 0;   // one past the tag
    bool Ok = false;
    TColor Color = clBlack;
  };
  struct TNextChar {
    qsizetype From = -1;
    qsizetype Found = -1;
    qsizetype Find(const QString& Line, QChar C, qsizetype Start);
  };
  TColorValue FValue;
  TNextChar FNextEquals;
  TNextChar FNextClose;

  TColor FDefColor = clBlack;
  int FDefSize = 10;
  int FDefStyle = 0;
  TColor FColor = clBlack;
  int FSize = 10;
  int FStyle = 0;
  int FAddY = 0;
  bool FDontWrap = false;
  int FPosition = 1;
};
