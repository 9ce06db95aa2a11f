#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

#include "platform/exception.h"

// A Rich Text Format document read into a tree of nodes: groups, control
// words, hexadecimal characters, control symbols and runs of text. Nodes do
// not copy the text they stand for; they keep spans into the document's
// text. The tree is written back as RTF text, whole or a group at a time,
// and offers the document's font and colour tables. It lives below the
// report objects because both the rich-text view (to lay the document out)
// and the RTF export (to merge documents into its own) read it.
//
// The parser never fails on malformed RTF: what it cannot read ends the
// node list there. It works without recursion, so nesting depth is bounded
// only by the text.

class TGmlRtf;
class TGmlNode;

// A list that only refers to nodes (results of Select and FindAll).
using TGmlNodeList = std::vector<TGmlNode*>;

// A text reference: Data when that is not empty, else Len characters of
// the document's text from Pos (cut at its end).
struct TGmlStr {
  int Pos = 0;
  int Len = 0;
  QByteArray Data;
};

// Any node of the tree. A node owns its sub-nodes unless it was made to
// borrow them (a group a caller fills with nodes of the document).
class TGmlNode {
 public:
  TGmlNode() = default;
  virtual ~TGmlNode();
  TGmlNode(const TGmlNode&) = delete;
  TGmlNode& operator=(const TGmlNode&) = delete;

  TGmlNode* Parent() const { return FParent; }
  int NodesCount() const { return int(FSubNodes.size()); }
  // None for an index outside the list.
  TGmlNode* Node(int Index) const;
  const std::vector<TGmlNode*>& Nodes() const { return FSubNodes; }
  bool Empty() const { return FSubNodes.empty(); }

  // Sets the parent of every node of the subtree.
  void UpdateParent();
  // The index in the parent's list; -1 without a parent. Raises when the
  // parent's list lacks the node.
  int SelfSubIndex() const;
  // The sub-nodes First to Last (Last -1: the last one).
  TGmlNodeList Select(int First, int Last = -1) const;
  // Takes the node out of its parent's list; with DestroyItself also
  // destroys it and everything below it (the node is gone afterwards).
  void Remove(bool DestroyItself);
  // Destroys everything below the node.
  void DestroyTree();

  virtual QByteArray GetHeader() const = 0;
  virtual QByteArray GetBody() const = 0;
  void SetHeader(const QByteArray& Text) { FHeader.Data = Text; }
  void SetBody(const QByteArray& Text) { FBody.Data = Text; }

  // Depth first below the node: the first sub-node whose header equals
  // Hdr, else what the search inside it finds; none when nothing matches.
  TGmlNode* Find(const QByteArray& Hdr) const;
  // The node itself and then every node below it, depth first, whose
  // header equals Hdr (every node when Hdr is empty); at most MaxCount
  // when MaxCount >= 1.
  TGmlNodeList FindAll(const QByteArray& Hdr, int MaxCount = 0);

 protected:
  friend class TGmlRtf;

  // Adds Node at the end of the list; the list owns it unless borrowing.
  void AddNode(TGmlNode* Node);

  TGmlNode* FParent = nullptr;
  std::vector<TGmlNode*> FSubNodes;
  // The sub-nodes are the document's, lent to this node.
  bool FBorrows = false;
  TGmlStr FHeader;
  TGmlStr FBody;
};

// The root and the base of the node kinds of a document.
class TGmlRtfNode : public TGmlNode {
 public:
  explicit TGmlRtfNode(const TGmlRtf* Doc) : FDoc(Doc) {}
  const TGmlRtf* Doc() const { return FDoc; }

  QByteArray GetHeader() const override;
  QByteArray GetBody() const override;
  // Writes the node as RTF text (the root: its node list).
  virtual void Serialize(QByteArray& Out) const;
  // Writes sub-nodes First to Last (Last -1: the last one); nothing
  // without sub-nodes; raises for a range outside the list.
  void SerializeSubNodes(QByteArray& Out, int First = 0, int Last = -1) const;

 protected:
  const TGmlRtf* FDoc;
};

// A group "{" ... "}". Made by a caller from nodes of a document, it
// borrows them: destroying it frees only its list.
class TGmlRtfGroup : public TGmlRtfNode {
 public:
  using TGmlRtfNode::TGmlRtfNode;
  TGmlRtfGroup(const TGmlRtf* Doc, const TGmlNodeList& Borrowed);
  void Serialize(QByteArray& Out) const override;
};

// A run of plain text.
class TGmlRtfText : public TGmlRtfNode {
 public:
  using TGmlRtfNode::TGmlRtfNode;
  void Serialize(QByteArray& Out) const override;
};

// A control word: a backslash, a name of letters and an optional number.
class TGmlRtfControl : public TGmlRtfNode {
 public:
  using TGmlRtfNode::TGmlRtfNode;
  bool HasValue() const { return FArg; }
  // Raises "RTF control word doesn't have a value" without one.
  int GetValue() const;
  void SetValue(int Value);
  void Serialize(QByteArray& Out) const override;

 private:
  bool FArg = false;
  int FArgValue = 0;
};

// A hexadecimal character: "\'" and two hexadecimal digits.
class TGmlRtfNumber : public TGmlRtfNode {
 public:
  TGmlRtfNumber(const TGmlRtf* Doc, unsigned char Value) : TGmlRtfNode(Doc), FValue(Value) {}
  unsigned char Value() const { return FValue; }
  void Serialize(QByteArray& Out) const override;

 private:
  unsigned char FValue;
};

// A control symbol: a backslash and one character that is not a letter.
class TGmlRtfSymbol : public TGmlRtfNode {
 public:
  TGmlRtfSymbol(const TGmlRtf* Doc, char Symbol) : TGmlRtfNode(Doc), FSymbol(Symbol) {}
  char Symbol() const { return FSymbol; }
  void Serialize(QByteArray& Out) const override;

 private:
  char FSymbol;
};

// Read access to a group of the font table.
class TGmlRtfFont {
 public:
  explicit TGmlRtfFont(const TGmlNode* Group) : FGroup(Group) {}
  // The parameter of the group's first "f" word; -1 without one.
  int GetIndex() const;
  // The parameter of its first "fcharset"; 0 without one.
  int GetCharset() const;
  // The group's first text without one trailing ";"; empty without one.
  QByteArray GetName() const;

 private:
  const TGmlNode* FGroup;
};

// One entry of the colour table: its three control words.
struct TGmlRtfColor {
  const TGmlRtfControl* R = nullptr;
  const TGmlRtfControl* G = nullptr;
  const TGmlRtfControl* B = nullptr;
  // "\red%d\green%d\blue%d" with the words' numbers; raises when a word
  // has none.
  QByteArray Serialize() const;
};

// The document: its 8-bit text and the tree read from it.
class TGmlRtf {
 public:
  // Parses Text. Raises "Range for parsing [0, N) is out of bounds [0, N)"
  // for a text shorter than two characters, "Invalid RTF color table" for
  // a colour table entry with a word twice or missing.
  explicit TGmlRtf(const QByteArray& Text);
  ~TGmlRtf();
  TGmlRtf(const TGmlRtf&) = delete;
  TGmlRtf& operator=(const TGmlRtf&) = delete;

  TGmlRtfNode* Root() const { return FRoot.get(); }
  // Writes the root's node list.
  void Serialize(QByteArray& Out) const;

  int Length() const { return int(FText.size()); }
  // Raises "The specified index %d is out of bounds [0, Length - 1]".
  char Char(int Pos) const;
  QByteArray Copy(int Pos, int Len) const;
  // The text a reference stands for.
  QByteArray Text(const TGmlStr& Str) const;

  int FontsCount() const { return int(FFonts.size()); }
  // None for an index outside the table.
  const TGmlRtfFont* Font(int Index) const;
  int ColorsCount() const { return int(FColors.size()); }
  const TGmlRtfColor* Color(int Index) const;

 private:
  void Parse();
  // Reads the escaped item at Pos (a backslash): a control word, a
  // hexadecimal character or a control symbol; none when there is none.
  TGmlNode* ParseEscaped(int& Pos) const;
  void BuildFontList();
  void BuildColorList();

  QByteArray FText;
  std::unique_ptr<TGmlRtfNode> FRoot;
  std::vector<TGmlRtfFont> FFonts;
  std::vector<TGmlRtfColor> FColors;
};
