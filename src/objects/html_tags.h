#pragma once

#include <QString>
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

// The entries of one output line.
using TfrxHTMLTags = std::vector<TfrxHTMLTag>;

// The markup of a text, one entry list per output line, and the state of
// the parser that fills it: the inline tags <b> <i> <u> <strike> <sub> <sup>
// <nowrap> <font color=...> and their closing forms.
class TfrxHTMLTagsList {
 public:
  // Markup is interpreted; otherwise every character keeps the defaults.
  bool AllowTags = true;

  void SetDefaults(TColor DefColor, int DefSize, int DefStyle);
  // Forgets all lines and starts the position counter at 1.
  void Clear();
  // Starts the entry list of the next source line.
  void NewLine();
  // Takes the markup out of Line (edited in place) and gives every visible
  // character an entry on the current line. A line of markup only becomes a
  // single space. The position counter then moves past the line break.
  void ExpandHTMLTags(QString& Line);

  int Count() const { return static_cast<int>(FLines.size()); }
  TfrxHTMLTags& operator[](int Index) { return FLines[Index]; }
  const TfrxHTMLTags& operator[](int Index) const { return FLines[Index]; }
  TfrxHTMLTags& Last() { return FLines.back(); }
  // Moves the entries of line Index from At on into a new line right after it.
  void SplitLine(int Index, int At);
  // Removes the lines from Index on.
  void Truncate(int Index);

 private:
  void AddTag();
  bool ParseTag(QString& Line, int At);
  bool ParseFontColor(QString& Line, int At);

  std::vector<TfrxHTMLTags> FLines;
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
