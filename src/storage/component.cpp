/*
 * Maintains the report object tree: each component owns its children through unique_ptr, knows its
 * parent, and keeps links to the nearest page and report above it, so GetPage and GetReport need
 * no walk. A report keeps a case-folded index of all its descendants' names. UpdateOwners updates
 * that index when subtrees move, and SetName updates it on renames. CreateUniqueName asks the
 * index for the first free number. Absolute positions are remembered per object and go stale
 * through one global epoch that every move bumps. Difference texts and Assign go through the XML
 * serializer.
 */
#include "storage/component.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/exception.h"
#include "platform/property_builder.h"
#include "storage/resources.h"
#include "storage/value_text.h"
#include "storage/xml_escape.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"

namespace {

// Member names for the Restrictions set property, in the order of the TfrxRestriction bits 1, 2,
// 4, 8, 16.
const TEnumInfo& RestrictionMembers() {
  static const TEnumInfo info{{"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"}};
  return info;
}

bool Differs(double A, double B) { return std::abs(A - B) > frCoordinateTolerance; }

// Appends ' Name="Value"' as given; escaping, where needed, is the caller's job, as for Font.Name.
void AppendAttribute(QString& Text, const char* Name, const QString& Value) {
  Text += u' ';
  Text += QLatin1StringView(Name);
  Text += QStringLiteral("=\"");
  Text += Value;
  Text += u'"';
}

// Counts up whenever an object moves or changes parent: remembered absolute
// positions of an older count are stale.
std::atomic<std::uint64_t> gGeometryEpoch{1};

// Bumped by moves and parent changes; size changes leave absolute positions alone and do not bump
// it.
void GeometryChanged() { gGeometryEpoch.fetch_add(1, std::memory_order_relaxed); }

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// The names of a report's descendants, letter case folded, with the number of
// objects holding each; and, per base name, a number below which every
// base-and-number name is taken, so that making many unique names does not
// count up from 1 every time.
class TfrxComponent::TNameIndex {
 public:
  bool Contains(const QString& Name) const { return FCount.contains(Name.toCaseFolded()); }

  void Add(const QString& Name) {
    // Counts holders rather than keeping a set: a name held by several objects stays until the
    // last of them leaves.
    if (!Name.isEmpty()) ++FCount[Name.toCaseFolded()];
  }

  void Remove(const QString& Name) {
    if (Name.isEmpty()) return;
    const QString key = Name.toCaseFolded();
    const auto it = FCount.find(key);
    if (it == FCount.end() || --it.value() > 0) return;
    FCount.erase(it);
    // The name may be a base and a number that is free again.
    for (qsizetype digits = 1; digits <= 9 && digits <= key.size() && IsAsciiDigit(key[key.size() - digits]);
         ++digits) {
      const qsizetype at = key.size() - digits;
      if (key[at] == u'0') continue;  // numbers are written without leading zeros
      const auto next = FNextFree.find(key.left(at));
      const int number = key.mid(at).toInt();
      // Only an existing hint is lowered; a base without a hint starts its search at 1 anyway.
      if (next != FNextFree.end() && number < next.value()) next.value() = number;
    }
  }

  // The smallest positive number that makes Base and the number a name no
  // object holds, not counting one object named Own.
  int FirstFree(const QString& Base, const QString& Own) {
    const QString base = Base.toCaseFolded();
    const QString own = Own.toCaseFolded();
    auto found = FNextFree.find(base);
    if (found == FNextFree.end()) found = FNextFree.insert(base, 1);
    int& next = found.value();
    // Every number below `next` is taken; Own's may be one of them.
    if (own.startsWith(base) && FCount.value(own) == 1) {
      bool ok = false;
      const QString digits = own.mid(base.size());
      const int number = digits.toInt(&ok);
      if (ok && number > 0 && number < next && QString::number(number) == digits) return number;
    }
    // Scans up from the hint and stores the result as the new hint; until the name is actually
    // set, a later call returns the same number again.
    for (int i = next;; ++i) {
      const QString name = base + QString::number(i);
      const int holders = FCount.value(name);
      if (holders == 0 || (holders == 1 && name == own)) return next = i;
    }
  }

 private:
  QHash<QString, int> FCount;
  QHash<QString, int> FNextFree;
};

namespace frx_component_props {
using P = TProperty<TfrxComponent>;
TPropInfo Name() {
  // Names are written by the tree writer, never among the attributes.
  return P::Accessors("Name", &TfrxComponent::Name, &TfrxComponent::SetName).StoredWhen<TfrxComponent>([](auto&) {
    return false;
  });
}
TPropInfo Tag() { return P::Field("Tag", &TfrxComponent::Tag).Default(0); }
TPropInfo Left() { return P::Accessors("Left", &TfrxComponent::Left, &TfrxComponent::SetLeft); }
TPropInfo Top() { return P::Accessors("Top", &TfrxComponent::Top, &TfrxComponent::SetTop); }
TPropInfo Width() { return P::Accessors("Width", &TfrxComponent::Width, &TfrxComponent::SetWidth); }
TPropInfo Height() { return P::Accessors("Height", &TfrxComponent::Height, &TfrxComponent::SetHeight); }
// Published as a class property: the getter hands out the font object itself, and the font is
// stored only when the component does not take its parent's font.
TPropInfo Font() {
  TPropInfo info;
  info.Name = QStringLiteral("Font");
  info.Kind = TTypeKind::tkClass;
  info.Get = [](const TPersistent& o) -> TPropValue {
    return const_cast<TFont*>(&static_cast<const TfrxComponent&>(o).Font());
  };
  info.Stored = [](const TPersistent& o) { return !static_cast<const TfrxComponent&>(o).ParentFont(); };
  return info;
}
TPropInfo ParentFont() {
  return P::Accessors("ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont).Default(1);
}
TPropInfo Visible() { return P::Accessors("Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(1); }
TPropInfo GroupIndex() { return P::Field("GroupIndex", &TfrxComponent::GroupIndex).Default(0); }
TPropInfo Restrictions() {
  return P::Field("Restrictions", &TfrxComponent::Restrictions).AsSet(RestrictionMembers()).Default(0);
}
}  // namespace frx_component_props

const TClassInfo& TfrxComponent::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxComponent", nullptr, nullptr, {frx_component_props::Name(), frx_component_props::Tag()}};
  return info;
}

// The static_cast relies on the InheritsFrom check; a class without Create gives null.
std::unique_ptr<TfrxComponent> TfrxComponent::CreateByClass(const TClassInfo& Class) {
  if (!Class.Create || !Class.InheritsFrom(StaticClassInfo())) return nullptr;
  return std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(Class.Create().release()));
}

TfrxComponent::TfrxComponent() {
  // Any change made to FFont through its OnChange marks the font as the component's own, via
  // FontChanged.
  FFont.OnChange = [this] { FontChanged(); };
}

TfrxComponent::~TfrxComponent() {
  // The life token expires first, so weak references held elsewhere see the object as gone before
  // its subtree is torn down.
  FLifeToken.reset();
  // An attached component unhooks itself first; RemoveChild releases the parent's owning pointer,
  // and UpdateOwners takes the subtree's names out of the reports above.
  if (FParent) FParent->RemoveChild(this);
  // All descendants are taken out of the tree first and then destroyed one
  // by one, childless: a deep tree from a file must not exhaust the stack.
  std::vector<std::unique_ptr<TfrxComponent>> all;
  all.swap(FObjects);
  // Index-based because push_back may reallocate. Each node hands its children to the end of the
  // vector, and all of them are destroyed when it goes out of scope.
  for (size_t i = 0; i < all.size(); ++i) {
    // Nothing above the descendants outlives this loop: they keep no owners.
    all[i]->FParent = all[i]->FPageAbove = all[i]->FReportAbove = nullptr;
    std::vector<std::unique_ptr<TfrxComponent>> children;
    children.swap(all[i]->FObjects);
    for (auto& child : children) all.push_back(std::move(child));
  }
}

// --- tree ---

void TfrxComponent::RemoveChild(TfrxComponent* Child) {
  auto it = std::find_if(FObjects.begin(), FObjects.end(), [Child](auto& c) { return c.get() == Child; });
  if (it == FObjects.end()) return;
  (void)it->release();
  FObjects.erase(it);
  Child->FParent = nullptr;
  // With no parent, UpdateOwners clears the subtree's page and report links and removes its names
  // from the reports above.
  Child->UpdateOwners();
  GeometryChanged();
}

void TfrxComponent::AdoptChild(TfrxComponent* Child) {
  // Takes ownership of a raw pointer, so the child must not still be owned by another parent.
  FObjects.emplace_back(Child);
  Child->FParent = this;
  Child->UpdateOwners();
  GeometryChanged();
  if (Child->FParentFont) Child->SetParentFont(true);
}

TfrxComponent::TNameIndex* TfrxComponent::NameIndex() const {
  if (!FNameIndex) FNameIndex = std::make_unique<TNameIndex>();
  return FNameIndex.get();
}

void TfrxComponent::UpdateOwners() {
  const auto pageOf = [](const TfrxComponent* Parent) {
    // A node's nearest page or report follows from its parent alone: the parent itself when it is
    // one, otherwise the parent's own link.
    return !Parent ? nullptr : Parent->IsPage() ? const_cast<TfrxComponent*>(Parent) : Parent->FPageAbove;
  };
  const auto reportOf = [](const TfrxComponent* Parent) {
    return !Parent ? nullptr : Parent->IsReport() ? const_cast<TfrxComponent*>(Parent) : Parent->FReportAbove;
  };
  TfrxComponent* const oldReport = FReportAbove;
  TfrxComponent* const newReport = reportOf(FParent);
  // If the object's page and report are unchanged, so are its descendants', since theirs derive
  // from it.
  if (pageOf(FParent) == FPageAbove && newReport == oldReport) return;
  // Pre-order without recursion: each parent is up to date before its children.
  std::vector<TfrxComponent*> pending{this};
  while (!pending.empty()) {
    TfrxComponent* node = pending.back();
    pending.pop_back();
    node->FPageAbove = pageOf(node->FParent);
    node->FReportAbove = reportOf(node->FParent);
    // Reports inside the moved tree keep their names; those above it change.
    if (oldReport != newReport && !node->FName.isEmpty()) {
      // Each report up the chain indexes all its descendants, nested reports' included, so the
      // name leaves every report above the old place and joins every report above the new one.
      for (TfrxComponent* r = oldReport; r; r = r->FReportAbove) r->NameIndex()->Remove(node->FName);
      for (TfrxComponent* r = newReport; r; r = r->FReportAbove) r->NameIndex()->Add(node->FName);
    }
    for (auto& child : node->FObjects) pending.push_back(child.get());
  }
}

void TfrxComponent::SetParent(TfrxComponent* Value) {
  if (Value == FParent) return;
  if (FParent) {
    TfrxComponent* old = FParent;
    // Removal and re-adoption append the object after its siblings, so SetParent(nullptr) moves it
    // to the last place.
    old->RemoveChild(this);
    if (!Value) {
      // Nobody would own the object: it stays with its old parent.
      old->AdoptChild(this);
      return;
    }
  }
  Value->AdoptChild(this);
}

std::unique_ptr<TfrxComponent> TfrxComponent::Detach() {
  if (FParent) FParent->RemoveChild(this);
  // For a root, the returned pointer becomes its owner, so any earlier owner must give it up.
  return std::unique_ptr<TfrxComponent>(this);
}

TfrxComponent* TfrxComponent::Add(std::unique_ptr<TfrxComponent> Child) {
  TfrxComponent* child = Child.release();
  // A child still under another parent is taken from it first; adding one's own child moves it to
  // the end.
  if (child->FParent) child->FParent->RemoveChild(child);
  AdoptChild(child);
  return child;
}

int TfrxComponent::IndexOf(const TfrxComponent* Child) const {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FObjects[i].get() == Child) return int(i);
  return -1;
}

std::vector<TfrxComponent*> TfrxComponent::AllObjects() const {
  std::vector<TfrxComponent*> result;
  // Iterative pre-order: a deep tree from a file must not exhaust the stack.
  std::vector<std::pair<const TfrxComponent*, size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    // Each entry is a node and the index of its next child to visit: a root with children A
    // (holding B) and C yields A, B, C, without the root.
    auto& [node, next] = stack.back();
    if (next == node->FObjects.size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before emplace_back, whose reallocation invalidates the structured binding.
    TfrxComponent* child = node->FObjects[next++].get();
    result.push_back(child);
    stack.emplace_back(child, 0);
  }
  return result;
}

TfrxComponent* TfrxComponent::FindObject(const QString& Name) const {
  for (TfrxComponent* c : AllObjects())
    if (c->FName.compare(Name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

TfrxNameLookup::TfrxNameLookup(const TfrxComponent* Root) {
  if (!Root) return;
  for (TfrxComponent* c : Root->AllObjects()) {
    const QString key = c->Name().toCaseFolded();
    if (!FObjects.contains(key)) FObjects.insert(key, c);
  }
}

TfrxComponent* TfrxNameLookup::Find(const QString& Name) const { return FObjects.value(Name.toCaseFolded()); }

TfrxComponent* TfrxComponent::GetPage() const { return IsPage() ? const_cast<TfrxComponent*>(this) : FPageAbove; }

TfrxComponent* TfrxComponent::GetReport() const { return IsReport() ? const_cast<TfrxComponent*>(this) : FReportAbove; }

void TfrxComponent::Clear() {
  std::vector<std::unique_ptr<TfrxComponent>> kept;
  std::vector<std::unique_ptr<TfrxComponent>> children;
  children.swap(FObjects);
  for (auto& child : children) {
    // Ancestor children stay, in their order, with their own children cleared recursively.
    if (child->IsAncestor) {
      child->Clear();
      kept.push_back(std::move(child));
    } else {
      // Unhooking before destruction lets UpdateOwners take the subtree's names out of the reports
      // above; the child's destructor then finds no parent.
      child->FParent = nullptr;
      child->UpdateOwners();
      child.reset();
    }
  }
  FObjects = std::move(kept);
  GeometryChanged();
}

// --- identity ---

void TfrxComponent::SetName(const QString& Value) {
  // A change of letter case only stores the new spelling, because the index keys are case folded;
  // this is allowed even for ancestor objects.
  if (FName.compare(Value, Qt::CaseInsensitive) == 0) {
    FName = Value;
    return;
  }
  if (IsAncestor)
    throw Exception(QStringLiteral("Could not rename ") + FName +
                    QStringLiteral(", it was introduced in the ancestor report"));
  // The report's index holds the names of all its descendants; this
  // object's own name differs from Value, so a hit is another object.
  if (TfrxComponent* report = GetReport(); report && !Value.isEmpty() && report->NameIndex()->Contains(Value))
    throw Exception(frxResources().Get(QStringLiteral("prDupl")));
  // A report checks its own index but updates only the reports above it, since its own name is not
  // among its descendants. An empty name skips the check, and Remove and Add ignore it.
  for (TfrxComponent* r = FReportAbove; r; r = r->FReportAbove) {
    r->NameIndex()->Remove(FName);
    r->NameIndex()->Add(Value);
  }
  FName = Value;
}

QString TfrxComponent::BaseName() const {
  // A set base name wins; otherwise 'TfrxMemoView' gives 'Memo', both affixes matched ignoring
  // case.
  if (!FBaseName.isEmpty()) return FBaseName;
  QString name = ClassName();
  if (name.startsWith(QLatin1StringView("Tfrx"), Qt::CaseInsensitive)) name.remove(0, 4);
  if (name.endsWith(QLatin1StringView("View"), Qt::CaseInsensitive)) name.chop(4);
  return name;
}

void TfrxComponent::CreateUniqueName() {
  const QString base = BaseName();
  // With a report, the index gives the number, and Own lets an object already named, say, 'Memo3'
  // keep that name.
  if (const TfrxComponent* report = GetReport()) {
    // The report itself is not among the names its index holds.
    SetName(base + QString::number(report->NameIndex()->FirstFree(base, report == this ? QString() : FName)));
    return;
  }
  // Without a report, the names of the parent's descendants other than this object are gathered,
  // and counting starts at 1 each time; with no parent the result is the base plus 1.
  QSet<QString> used;
  if (FParent)
    for (TfrxComponent* c : FParent->AllObjects())
      if (c != this) used.insert(c->FName.toCaseFolded());
  int i = 1;
  while (used.contains((base + QString::number(i)).toCaseFolded())) ++i;
  SetName(base + QString::number(i));
}

// --- geometry ---

void TfrxComponent::SetLeft(double Value) {
  // A designer lock makes the setter ignore the value silently.
  if (IsDesigning && (Restrictions & rfDontMove)) return;
  if (FLeft != Value) GeometryChanged();
  FLeft = Value;
}

void TfrxComponent::SetTop(double Value) {
  if (IsDesigning && (Restrictions & rfDontMove)) return;
  if (FTop != Value) GeometryChanged();
  FTop = Value;
}

void TfrxComponent::SetWidth(double Value) {
  if (IsDesigning && (Restrictions & rfDontSize)) return;
  FWidth = Value;
}

void TfrxComponent::SetHeight(double Value) {
  if (IsDesigning && (Restrictions & rfDontSize)) return;
  FHeight = Value;
}

void TfrxComponent::SetBounds(double ALeft, double ATop, double AWidth, double AHeight) {
  // Each setter applies its own lock: rfDontMove keeps the position but still lets the size
  // change.
  SetLeft(ALeft);
  SetTop(ATop);
  SetWidth(AWidth);
  SetHeight(AHeight);
}

void TfrxComponent::UpdateAbsolutePosition() const {
  const std::uint64_t epoch = gGeometryEpoch.load(std::memory_order_relaxed);
  if (FAbsoluteEpoch == epoch) return;
  // Up to the first ancestor whose position is known, or to the end of the
  // chain; then down again, remembering each position on the way, so that
  // every object of a tree is summed once however deep it lies.
  thread_local std::vector<const TfrxComponent*> chain;
  chain.clear();
  double left = 0, top = 0;
  for (const TfrxComponent* c = this;;) {
    chain.push_back(c);
    const TfrxComponent* parent = c->FParent;
    // A dialog page's own offset is not added: its children are positioned relative to it.
    if (!parent || parent->IsDialogPage()) break;
    if (parent->FAbsoluteEpoch == epoch) {
      left = parent->FAbsLeft;
      top = parent->FAbsTop;
      break;
    }
    c = parent;
  }
  // Example: root at 0,0, page at 10,20, band at 0,100 and memo at 5,5. Summing downward gives the
  // memo 15,125 and also remembers the page's and band's values.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TfrxComponent* c = *it;
    left += c->FLeft;
    top += c->FTop;
    c->FAbsLeft = left;
    c->FAbsTop = top;
    c->FAbsoluteEpoch = epoch;
  }
}

double TfrxComponent::AbsLeft() const {
  UpdateAbsolutePosition();
  return FAbsLeft;
}

double TfrxComponent::AbsTop() const {
  UpdateAbsolutePosition();
  return FAbsTop;
}

// --- font ---

void TfrxComponent::SetFont(const TFont& Value) {
  FFont.Assign(Value);
  FontChanged();
}

void TfrxComponent::SetParentFont(bool Value) {
  // Value true copies the parent's font first; the flag is set afterwards because SetFont's
  // FontChanged clears it.
  if (Value && FParent) SetFont(FParent->FFont);
  FParentFont = Value;
}

// The propagation recurses once per tree level, through SetParentFont, SetFont and FontChanged.
void TfrxComponent::FontChanged() {
  FParentFont = false;
  for (auto& child : FObjects)
    if (child->FParentFont) child->SetParentFont(true);
}

// --- layout ---

void TfrxComponent::AlignChildren() {}

// --- difference texts ---

QString TfrxComponent::ComponentDiff(const TfrxComponent& Source, bool AlwaysTop, bool WriteWidth) const {
  QString s;
  // Example: Left 10 against 10.00005 writes nothing; with AlwaysTop, t is written even when
  // equal.
  if (Differs(FLeft, Source.FLeft)) AppendAttribute(s, "l", FloatToStr(FLeft));
  if (AlwaysTop || Differs(FTop, Source.FTop)) AppendAttribute(s, "t", FloatToStr(FTop));
  if (WriteWidth && Differs(FWidth, Source.FWidth)) AppendAttribute(s, "w", FloatToStr(FWidth));
  if (Differs(FHeight, Source.FHeight)) AppendAttribute(s, "h", FloatToStr(FHeight));
  auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
  if (FVisible != Source.FVisible) AppendAttribute(s, "Visible", flag(FVisible));
  // Font attributes appear only for a component with its own font; Style keeps the low four bits
  // and Charset the low byte.
  if (!FParentFont) {
    const TFont& f = Source.FFont;
    if (FFont.Name != f.Name) AppendAttribute(s, "Font.Name", EscapeAttributeText(FFont.Name));
    if (FFont.Size() != f.Size()) AppendAttribute(s, "Font.Size", QString::number(FFont.Size()));
    if (FFont.Color != f.Color) AppendAttribute(s, "Font.Color", QString::number(FFont.Color));
    if (FFont.Style != f.Style) AppendAttribute(s, "Font.Style", QString::number(FFont.Style & 15));
    if (FFont.Charset != f.Charset) AppendAttribute(s, "Font.Charset", QString::number(FFont.Charset & 255));
  }
  if (FParentFont != Source.FParentFont) AppendAttribute(s, "ParentFont", flag(FParentFont));
  if (Tag != Source.Tag) AppendAttribute(s, "Tag", QString::number(Tag));
  return s;
}

QString TfrxComponent::ComponentLevelDiff(const TfrxComponent& Source) const {
  return ComponentDiff(Source, false, true);
}

QString TfrxComponent::Diff(const TfrxComponent* Source) const {
  return Source ? ComponentLevelDiff(*Source) : QString();
}

QString TfrxComponent::AllDiff(const TfrxComponent* Source) const {
  TfrxXMLSerializer serializer;
  QString s = serializer.ObjToXML(this);
  if (Source) s += u' ' + ComponentLevelDiff(*Source);
  return s;
}

std::weak_ptr<const void> TfrxComponent::LifeToken() const {
  if (!FLifeToken) FLifeToken = std::make_shared<const char>('\0');
  return FLifeToken;
}

void TfrxComponent::Assign(const TfrxComponent& Source) { CopyFrom(Source, false); }

void TfrxComponent::AssignAll(const TfrxComponent& Source) { CopyFrom(Source, true); }

void TfrxComponent::CopyFrom(const TfrxComponent& Source, bool WithChildren) {
  TfrxXMLItem item;
  TfrxXMLSerializer writer;
  // Source is written into the item before Clear, and the reader then works from the item alone.
  writer.WriteRootComponent(&Source, WithChildren, false, &item);
  Clear();
  TfrxXMLSerializer reader;
  reader.ReadRootComponent(this, &item);
}
