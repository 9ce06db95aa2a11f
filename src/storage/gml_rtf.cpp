#include "storage/gml_rtf.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

constexpr int kMaxNameLength = 32;
constexpr int kMaxDigits = 10;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void Fail(const QString& Message) { throw Exception(Message); }

}  // namespace

// --- TGmlNode ---

TGmlNode::~TGmlNode() { DestroyTree(); }

TGmlNode* TGmlNode::Node(int Index) const {
  return Index >= 0 && Index < NodesCount() ? FSubNodes[size_t(Index)] : nullptr;
}

void TGmlNode::AddNode(TGmlNode* Node) {
  FSubNodes.push_back(Node);
  if (!FBorrows) Node->FParent = this;
}

void TGmlNode::UpdateParent() {
  std::vector<TGmlNode*> pending{this};
  while (!pending.empty()) {
    TGmlNode* node = pending.back();
    pending.pop_back();
    for (TGmlNode* sub : node->FSubNodes) {
      sub->FParent = node;
      pending.push_back(sub);
    }
  }
}

int TGmlNode::SelfSubIndex() const {
  if (!FParent) return -1;
  const auto& list = FParent->FSubNodes;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found == list.end()) Fail(QStringLiteral("RTF node is not contained in the list of parent's subnodes"));
  return int(found - list.begin());
}

TGmlNodeList TGmlNode::Select(int First, int Last) const {
  if (Last == -1) Last = NodesCount() - 1;
  if (First < 0 || Last < First || Last >= NodesCount())
    Fail(QStringLiteral("Invalid range of subnodes [%1, %2]").arg(First).arg(Last));
  return TGmlNodeList(FSubNodes.begin() + First, FSubNodes.begin() + Last + 1);
}

void TGmlNode::Remove(bool DestroyItself) {
  if (FParent) {
    const int index = SelfSubIndex();
    FParent->FSubNodes.erase(FParent->FSubNodes.begin() + index);
    FParent = nullptr;
  }
  if (DestroyItself) delete this;
}

void TGmlNode::DestroyTree() {
  std::vector<TGmlNode*> pending = std::move(FSubNodes);
  FSubNodes.clear();
  // A borrowing node's list is the document's; freeing it frees nothing.
  if (FBorrows) return;
  // Without recursion: a deeply nested document must not exhaust the stack.
  while (!pending.empty()) {
    TGmlNode* node = pending.back();
    pending.pop_back();
    if (!node->FBorrows) pending.insert(pending.end(), node->FSubNodes.begin(), node->FSubNodes.end());
    node->FSubNodes.clear();
    delete node;
  }
}

TGmlNode* TGmlNode::Find(const QByteArray& Hdr) const {
  // Depth first: a sub-node, then everything inside it, then its next
  // sibling. Pending nodes are kept in reverse so the next one is last.
  std::vector<TGmlNode*> pending(FSubNodes.rbegin(), FSubNodes.rend());
  while (!pending.empty()) {
    TGmlNode* node = pending.back();
    pending.pop_back();
    if (node->GetHeader() == Hdr) return node;
    pending.insert(pending.end(), node->FSubNodes.rbegin(), node->FSubNodes.rend());
  }
  return nullptr;
}

TGmlNodeList TGmlNode::FindAll(const QByteArray& Hdr, int MaxCount) {
  TGmlNodeList found;
  std::vector<TGmlNode*> pending{this};
  while (!pending.empty()) {
    TGmlNode* node = pending.back();
    pending.pop_back();
    if (Hdr.isEmpty() || node->GetHeader() == Hdr) {
      found.push_back(node);
      if (MaxCount >= 1 && int(found.size()) >= MaxCount) break;
    }
    pending.insert(pending.end(), node->FSubNodes.rbegin(), node->FSubNodes.rend());
  }
  return found;
}

// --- the node kinds ---

QByteArray TGmlRtfNode::GetHeader() const { return FDoc->Text(FHeader); }
QByteArray TGmlRtfNode::GetBody() const { return FDoc->Text(FBody); }

namespace {

bool IsGroup(const TGmlNode* Node) { return dynamic_cast<const TGmlRtfGroup*>(Node) != nullptr; }

// Whether Node is a text that writes nothing: line breaks alone.
bool IsBlankText(const TGmlNode* Node) {
  if (!dynamic_cast<const TGmlRtfText*>(Node)) return false;
  const QByteArray body = Node->GetBody();
  return std::all_of(body.begin(), body.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// The groups among Nodes[First, End) and below them that would write
// nothing but braces: texts of line breaks alone, or such groups. Written
// as "{}" they would read back as no group at all, and an empty group ends
// every list around it, so such groups are left out. One pass, children
// before their group, without recursion.
std::unordered_set<const TGmlNode*> SilentGroups(const std::vector<TGmlNode*>& Nodes, size_t First, size_t End) {
  std::unordered_set<const TGmlNode*> silent;
  struct TPending {
    const TGmlNode* Group;
    size_t Next;
    bool Silent;
  };
  std::vector<TPending> stack;
  for (size_t i = First; i < End; ++i) {
    if (!IsGroup(Nodes[i])) continue;
    stack.push_back({Nodes[i], 0, true});
    while (!stack.empty()) {
      TPending& top = stack.back();
      const std::vector<TGmlNode*>& list = top.Group->Nodes();
      if (top.Next >= list.size()) {
        const TPending done = top;
        stack.pop_back();
        if (done.Silent) silent.insert(done.Group);
        if (!stack.empty() && !done.Silent) stack.back().Silent = false;
        continue;
      }
      const TGmlNode* node = list[top.Next++];
      if (IsGroup(node))
        stack.push_back({node, 0, true});
      else if (!IsBlankText(node))
        top.Silent = false;
    }
  }
  return silent;
}

// Writes Nodes[First, End) and, without recursion, every group among them
// with its contents: a deeply nested document must not exhaust the stack.
void WriteNodes(QByteArray& Out, const std::vector<TGmlNode*>& Nodes, size_t First, size_t End) {
  const std::unordered_set<const TGmlNode*> silent = SilentGroups(Nodes, First, End);
  const auto writesNothing = [&](const TGmlNode* Node) { return IsBlankText(Node) || silent.count(Node) > 0; };
  struct TPending {
    const std::vector<TGmlNode*>* List;
    size_t Next, End;
  };
  std::vector<TPending> stack{{&Nodes, First, End}};
  while (!stack.empty()) {
    TPending& top = stack.back();
    if (top.Next >= top.End) {
      stack.pop_back();
      // The list was a group's.
      if (!stack.empty()) Out += '}';
      continue;
    }
    const std::vector<TGmlNode*>& list = *top.List;
    const size_t index = top.Next++;
    const TGmlNode* node = list[index];
    if (silent.count(node)) continue;
    if (IsGroup(node)) {
      Out += '{';
      stack.push_back({&node->Nodes(), 0, node->Nodes().size()});
      continue;
    }
    static_cast<const TGmlRtfNode*>(node)->Serialize(Out);
    // A control word and the text written after it are kept apart by one
    // blank. Nodes that write nothing are looked past: a blank before them
    // would be read as the word's delimiter and lost, and without one a
    // text after them would run into the word.
    if (dynamic_cast<const TGmlRtfControl*>(node)) {
      size_t next = index + 1;
      while (next < list.size() && writesNothing(list[next])) ++next;
      if (next < list.size() && dynamic_cast<const TGmlRtfText*>(list[next])) Out += ' ';
    }
  }
}

}  // namespace

void TGmlRtfNode::Serialize(QByteArray& Out) const { WriteNodes(Out, FSubNodes, 0, FSubNodes.size()); }

void TGmlRtfNode::SerializeSubNodes(QByteArray& Out, int First, int Last) const {
  if (Empty()) return;
  if (Last == -1) Last = NodesCount() - 1;
  if (First < 0 || Last < First || Last >= NodesCount())
    Fail(QStringLiteral("Invalid range [%1, %2] for serialization").arg(First).arg(Last));
  WriteNodes(Out, FSubNodes, size_t(First), size_t(Last) + 1);
}

TGmlRtfGroup::TGmlRtfGroup(const TGmlRtf* Doc, const TGmlNodeList& Borrowed) : TGmlRtfNode(Doc) {
  FBorrows = true;
  FSubNodes = Borrowed;
}

void TGmlRtfGroup::Serialize(QByteArray& Out) const {
  Out += '{';
  WriteNodes(Out, FSubNodes, 0, FSubNodes.size());
  Out += '}';
}

void TGmlRtfText::Serialize(QByteArray& Out) const {
  const QByteArray body = GetBody();
  for (const char c : body)
    if (c != '\r' && c != '\n') Out += c;
}

int TGmlRtfControl::GetValue() const {
  if (!FArg) Fail(QStringLiteral("RTF control word doesn't have a value"));
  return FArgValue;
}

void TGmlRtfControl::SetValue(int Value) {
  FArg = true;
  FArgValue = Value;
}

void TGmlRtfControl::Serialize(QByteArray& Out) const {
  Out += '\\';
  Out += GetHeader();
  if (FArg) Out += QByteArray::number(FArgValue);
}

void TGmlRtfNumber::Serialize(QByteArray& Out) const {
  static const char kDigits[] = "0123456789abcdef";
  Out += "\\'";
  Out += kDigits[FValue >> 4];
  Out += kDigits[FValue & 15];
}

void TGmlRtfSymbol::Serialize(QByteArray& Out) const {
  Out += '\\';
  Out += FSymbol;
}

// --- the tables ---

int TGmlRtfFont::GetIndex() const {
  const auto* word = dynamic_cast<const TGmlRtfControl*>(FGroup->Find("f"));
  return word ? word->GetValue() : -1;
}

int TGmlRtfFont::GetCharset() const {
  const auto* word = dynamic_cast<const TGmlRtfControl*>(FGroup->Find("fcharset"));
  return word ? word->GetValue() : 0;
}

QByteArray TGmlRtfFont::GetName() const {
  for (const TGmlNode* node : FGroup->Nodes())
    if (dynamic_cast<const TGmlRtfText*>(node)) {
      QByteArray name = node->GetBody();
      if (name.endsWith(';')) name.chop(1);
      return name;
    }
  return {};
}

QByteArray TGmlRtfColor::Serialize() const {
  return "\\red" + QByteArray::number(R->GetValue()) + "\\green" + QByteArray::number(G->GetValue()) + "\\blue" +
         QByteArray::number(B->GetValue());
}

// --- TGmlRtf ---

TGmlRtf::TGmlRtf(const QByteArray& Text) : FText(Text), FRoot(std::make_unique<TGmlRtfNode>(this)) {
  if (Length() < 2)
    Fail(QStringLiteral("Range for parsing [%1, %2) is out of bounds [%3, %4)")
             .arg(0)
             .arg(Length())
             .arg(0)
             .arg(Length()));
  FRoot->FBody = {0, Length(), {}};
  Parse();
  if (FRoot->Empty()) return;
  BuildFontList();
  BuildColorList();
}

TGmlRtf::~TGmlRtf() = default;

void TGmlRtf::Parse() {
  // Groups being read, innermost last; each joins its parent's list when
  // its "}" is read. A group that fails (empty, or without its "}") fails
  // every group around it, since the list around it ends at its "{"; the
  // root then keeps the nodes before the outermost one.
  std::vector<std::unique_ptr<TGmlRtfGroup>> open;
  const auto list = [&]() -> TGmlNode& { return open.empty() ? static_cast<TGmlNode&>(*FRoot) : *open.back(); };
  const int n = Length();
  int pos = 0;
  while (pos < n) {
    const char c = FText[pos];
    if (c == '{') {
      open.push_back(std::make_unique<TGmlRtfGroup>(this));
      ++pos;
      continue;
    }
    if (c == '}') {
      // A "}" outside every group ends the root's list.
      if (open.empty() || open.back()->Empty()) break;
      TGmlRtfGroup* group = open.back().release();
      open.pop_back();
      list().AddNode(group);
      ++pos;
      continue;
    }
    if (c == '\\') {
      TGmlNode* node = ParseEscaped(pos);
      if (!node) break;
      list().AddNode(node);
      continue;
    }
    const int start = pos;
    while (pos < n && FText[pos] != '\\' && FText[pos] != '{' && FText[pos] != '}') ++pos;
    auto* text = new TGmlRtfText(this);
    text->FBody = {start, pos - start, {}};
    list().AddNode(text);
  }
  // Groups still open when the list ends are dropped with what they hold.
}

TGmlNode* TGmlRtf::ParseEscaped(int& Pos) const {
  const int n = Length();
  if (Pos + 1 < n && IsLetter(FText[Pos + 1])) {
    int p = Pos + 1;
    const int start = p;
    while (p < n && IsLetter(FText[p]) && p - start < kMaxNameLength) ++p;
    auto* word = new TGmlRtfControl(this);
    word->FHeader = {start, p - start, {}};
    bool negative = false;
    if (p < n && (FText[p] == '+' || FText[p] == '-')) negative = FText[p++] == '-';
    int digits = 0;
    int64_t value = 0;
    while (p < n && IsDigit(FText[p]) && digits < kMaxDigits) {
      value = value * 10 + (FText[p++] - '0');
      ++digits;
    }
    // Ten digits may exceed 32 bits: the number wraps as a 32-bit word.
    if (digits > 0) word->SetValue(int32_t(uint32_t(negative ? -value : value)));
    if (p < n && FText[p] == ' ') ++p;
    Pos = p;
    return word;
  }
  if (Pos + 3 < n && FText[Pos + 1] == '\'' && HexDigit(FText[Pos + 2]) >= 0 && HexDigit(FText[Pos + 3]) >= 0) {
    auto* number = new TGmlRtfNumber(this, (unsigned char)(HexDigit(FText[Pos + 2]) * 16 + HexDigit(FText[Pos + 3])));
    Pos += 4;
    return number;
  }
  if (Pos + 1 < n) {
    auto* symbol = new TGmlRtfSymbol(this, FText[Pos + 1]);
    Pos += 2;
    return symbol;
  }
  return nullptr;
}

void TGmlRtf::BuildFontList() {
  const TGmlNode* table = FRoot->Find("fonttbl");
  if (!table) return;
  const TGmlNode* owner = table->Parent();
  for (size_t i = size_t(table->SelfSubIndex()) + 1; i < owner->Nodes().size(); ++i)
    if (dynamic_cast<const TGmlRtfGroup*>(owner->Nodes()[i])) FFonts.emplace_back(owner->Nodes()[i]);
}

void TGmlRtf::BuildColorList() {
  const TGmlNode* table = FRoot->Find("colortbl");
  if (!table) return;
  const TGmlNode* owner = table->Parent();
  const QString invalid = QStringLiteral("Invalid RTF color table");
  TGmlRtfColor entry;
  for (size_t i = size_t(table->SelfSubIndex()) + 1; i < owner->Nodes().size(); ++i) {
    const auto* word = dynamic_cast<const TGmlRtfControl*>(owner->Nodes()[i]);
    if (!word) continue;
    const QByteArray name = word->GetHeader();
    const TGmlRtfControl** slot = name == "red"     ? &entry.R
                                  : name == "green" ? &entry.G
                                  : name == "blue"  ? &entry.B
                                                    : nullptr;
    if (!slot) continue;
    if (*slot) Fail(invalid);
    *slot = word;
    if (entry.R && entry.G && entry.B) {
      FColors.push_back(entry);
      entry = {};
    }
  }
  if (entry.R || entry.G || entry.B) Fail(invalid);
}

void TGmlRtf::Serialize(QByteArray& Out) const { FRoot->Serialize(Out); }

char TGmlRtf::Char(int Pos) const {
  if (Pos < 0 || Pos >= Length())
    Fail(QStringLiteral("The specified index %1 is out of bounds [%2, %3]").arg(Pos).arg(0).arg(Length() - 1));
  return FText[Pos];
}

QByteArray TGmlRtf::Copy(int Pos, int Len) const {
  if (Pos < 0 || Len <= 0 || Pos >= Length()) return {};
  return FText.mid(Pos, std::min(Len, Length() - Pos));
}

QByteArray TGmlRtf::Text(const TGmlStr& Str) const { return Str.Data.isEmpty() ? Copy(Str.Pos, Str.Len) : Str.Data; }

const TGmlRtfFont* TGmlRtf::Font(int Index) const {
  return Index >= 0 && Index < FontsCount() ? &FFonts[size_t(Index)] : nullptr;
}

const TGmlRtfColor* TGmlRtf::Color(int Index) const {
  return Index >= 0 && Index < ColorsCount() ? &FColors[size_t(Index)] : nullptr;
}
