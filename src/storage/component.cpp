#include "storage/component.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "platform/exception.h"
#include "platform/property_builder.h"
#include "storage/resources.h"
#include "storage/value_text.h"
#include "storage/xml_escape.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"

namespace {

const TEnumInfo& RestrictionMembers() {
  static const TEnumInfo info{{"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"}};
  return info;
}

bool Differs(double A, double B) { return std::abs(A - B) > frCoordinateTolerance; }

void AppendAttribute(QString& Text, const char* Name, const QString& Value) {
  Text += u' ';
  Text += QLatin1StringView(Name);
  Text += QStringLiteral("=\"");
  Text += Value;
  Text += u'"';
}

}  // namespace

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
  static const TClassInfo info{"TfrxComponent",
                               nullptr,
                               nullptr,
                               {frx_component_props::Name(), frx_component_props::Tag()}};
  return info;
}

std::unique_ptr<TfrxComponent> TfrxComponent::CreateByClass(const TClassInfo& Class) {
  if (!Class.Create || !Class.InheritsFrom(StaticClassInfo())) return nullptr;
  return std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(Class.Create().release()));
}

TfrxComponent::TfrxComponent() {
  FFont.OnChange = [this] { FontChanged(); };
}

TfrxComponent::~TfrxComponent() {
  FLifeToken.reset();
  if (FParent) FParent->RemoveChild(this);
  // All descendants are taken out of the tree first and then destroyed one
  // by one, childless: a deep tree from a file must not exhaust the stack.
  std::vector<std::unique_ptr<TfrxComponent>> all;
  all.swap(FObjects);
  for (size_t i = 0; i < all.size(); ++i) {
    all[i]->FParent = nullptr;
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
}

void TfrxComponent::AdoptChild(TfrxComponent* Child) {
  FObjects.emplace_back(Child);
  Child->FParent = this;
  if (Child->FParentFont) Child->SetParentFont(true);
}

void TfrxComponent::SetParent(TfrxComponent* Value) {
  if (Value == FParent) return;
  if (FParent) {
    TfrxComponent* old = FParent;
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
  return std::unique_ptr<TfrxComponent>(this);
}

TfrxComponent* TfrxComponent::Add(std::unique_ptr<TfrxComponent> Child) {
  TfrxComponent* child = Child.release();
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
    auto& [node, next] = stack.back();
    if (next == node->FObjects.size()) {
      stack.pop_back();
      continue;
    }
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

TfrxComponent* TfrxComponent::GetPage() const {
  for (const TfrxComponent* c = this; c; c = c->FParent)
    if (c->IsPage()) return const_cast<TfrxComponent*>(c);
  return nullptr;
}

TfrxComponent* TfrxComponent::GetReport() const {
  for (const TfrxComponent* c = this; c; c = c->FParent)
    if (c->IsReport()) return const_cast<TfrxComponent*>(c);
  return nullptr;
}

void TfrxComponent::Clear() {
  std::vector<std::unique_ptr<TfrxComponent>> kept;
  std::vector<std::unique_ptr<TfrxComponent>> children;
  children.swap(FObjects);
  for (auto& child : children) {
    if (child->IsAncestor) {
      child->Clear();
      kept.push_back(std::move(child));
    } else {
      child->FParent = nullptr;
      child.reset();
    }
  }
  FObjects = std::move(kept);
}

// --- identity ---

void TfrxComponent::SetName(const QString& Value) {
  if (FName.compare(Value, Qt::CaseInsensitive) == 0) {
    FName = Value;
    return;
  }
  if (IsAncestor)
    throw Exception(QStringLiteral("Could not rename ") + FName +
                    QStringLiteral(", it was introduced in the ancestor report"));
  if (TfrxComponent* report = GetReport(); report && !Value.isEmpty()) {
    TfrxComponent* other = report->FindObject(Value);
    if (other && other != this) throw Exception(frxResources().Get(QStringLiteral("prDupl")));
  }
  FName = Value;
}

QString TfrxComponent::BaseName() const {
  if (!FBaseName.isEmpty()) return FBaseName;
  QString name = ClassName();
  if (name.startsWith(QLatin1StringView("Tfrx"), Qt::CaseInsensitive)) name.remove(0, 4);
  if (name.endsWith(QLatin1StringView("View"), Qt::CaseInsensitive)) name.chop(4);
  return name;
}

void TfrxComponent::CreateUniqueName() {
  const TfrxComponent* scope = GetReport();
  if (!scope) scope = FParent;
  QSet<QString> used;
  if (scope)
    for (TfrxComponent* c : scope->AllObjects())
      if (c != this) used.insert(c->FName.toUpper());
  const QString base = BaseName();
  int i = 1;
  while (used.contains((base + QString::number(i)).toUpper())) ++i;
  SetName(base + QString::number(i));
}

// --- geometry ---

void TfrxComponent::SetLeft(double Value) {
  if (IsDesigning && (Restrictions & rfDontMove)) return;
  FLeft = Value;
}

void TfrxComponent::SetTop(double Value) {
  if (IsDesigning && (Restrictions & rfDontMove)) return;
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
  SetLeft(ALeft);
  SetTop(ATop);
  SetWidth(AWidth);
  SetHeight(AHeight);
}

double TfrxComponent::AbsLeft() const {
  double x = FLeft;
  for (const TfrxComponent* p = FParent; p && !p->IsDialogPage(); p = p->FParent) x += p->FLeft;
  return x;
}

double TfrxComponent::AbsTop() const {
  double y = FTop;
  for (const TfrxComponent* p = FParent; p && !p->IsDialogPage(); p = p->FParent) y += p->FTop;
  return y;
}

// --- font ---

void TfrxComponent::SetFont(const TFont& Value) {
  FFont.Assign(Value);
  FontChanged();
}

void TfrxComponent::SetParentFont(bool Value) {
  if (Value && FParent) SetFont(FParent->FFont);
  FParentFont = Value;
}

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
  if (Differs(FLeft, Source.FLeft)) AppendAttribute(s, "l", FloatToStr(FLeft));
  if (AlwaysTop || Differs(FTop, Source.FTop)) AppendAttribute(s, "t", FloatToStr(FTop));
  if (WriteWidth && Differs(FWidth, Source.FWidth)) AppendAttribute(s, "w", FloatToStr(FWidth));
  if (Differs(FHeight, Source.FHeight)) AppendAttribute(s, "h", FloatToStr(FHeight));
  auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
  if (FVisible != Source.FVisible) AppendAttribute(s, "Visible", flag(FVisible));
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
  writer.WriteRootComponent(&Source, WithChildren, false, &item);
  Clear();
  TfrxXMLSerializer reader;
  reader.ReadRootComponent(this, &item);
}
