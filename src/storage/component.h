#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/persistent.h"

// Geometry units: pixels at 96 per inch.
inline constexpr double fr01cm = 3.77953;
inline constexpr double fr1cm = 37.7953;
inline constexpr double fr01in = 9.6;
inline constexpr int fr1in = 96;
inline constexpr double fr1CharX = 9.6;
inline constexpr int fr1CharY = 17;

// Two coordinates closer than this are equal.
inline constexpr double frCoordinateTolerance = 0.0001;

// Class behaviour flags (TfrxComponent::frComponentStyle).
enum TfrxComponentStyle : int {
  csContainer = 1,       // holds other views (cross-tab)
  csPreviewVisible = 2,  // copied into prepared pages
  csDefaultDiff = 4,     // prepared pages keep the full property set, not Diff
};

// Designer locks (TfrxComponent::Restrictions).
enum TfrxRestriction : int { rfDontModify = 1, rfDontSize = 2, rfDontMove = 4, rfDontDelete = 8, rfDontEdit = 16 };

class TfrxPictureCache;

// A node of the report object tree: a page, a band, a view, the report.
// A component owns its children (Objects); Parent is the component that owns
// it, or null for a root, which its creator owns.
class TfrxComponent : public TPersistent {
 public:
  TfrxComponent();
  ~TfrxComponent() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Creates an object of a registered class (or null when the class is
  // unknown or not a component).
  static std::unique_ptr<TfrxComponent> CreateByClass(const TClassInfo& Class);

  // --- tree ---
  TfrxComponent* Parent() const { return FParent; }
  // Moves the object under Value (appended to its Objects) and re-applies
  // ParentFont. An object without parent is owned by its creator; passing it
  // to SetParent hands that ownership to the new parent (release it first).
  virtual void SetParent(TfrxComponent* Value);
  // Removes the object from its parent and gives its ownership to the caller.
  std::unique_ptr<TfrxComponent> Detach();
  // Adopts a new child (appended).
  TfrxComponent* Add(std::unique_ptr<TfrxComponent> Child);

  int ObjectCount() const { return int(FObjects.size()); }
  TfrxComponent* Objects(int Index) const { return FObjects[size_t(Index)].get(); }
  int IndexOf(const TfrxComponent* Child) const;
  // Every descendant, depth first, each child before its own descendants.
  std::vector<TfrxComponent*> AllObjects() const;
  // First of AllObjects named Name (letter case ignored), or null.
  TfrxComponent* FindObject(const QString& Name) const;
  // Nearest ancestor (or self) that is a page / the report; null if none.
  // Both are kept up to date as objects move, so asking costs no walk.
  TfrxComponent* GetPage() const;
  TfrxComponent* GetReport() const;

  // Destroys the children; a child introduced by an ancestor report only
  // clears its own children and stays.
  virtual void Clear();

  // --- identity ---
  const QString& Name() const { return FName; }
  // Fails with "Nombre Duplicado" when another object of the same report
  // has the name, and for objects introduced by an ancestor report.
  void SetName(const QString& Value);
  // BaseName followed by the smallest positive number that no object of the
  // report (or, without report, of the parent) uses.
  void CreateUniqueName();
  // Class name without "Tfrx" and "View"; prepared pages replace it for source
  // objects with their full attribute text.
  QString BaseName() const;
  void SetBaseName(const QString& Value) { FBaseName = Value; }
  virtual QString GetDescription() const { return ClassName(); }

  int Tag = 0;
  int GroupIndex = 0;
  int Restrictions = 0;  // sum of TfrxRestriction bits
  int frComponentStyle = csPreviewVisible;
  // The object comes from an ancestor report (written as "inherited").
  bool IsAncestor = false;

  // Link between a prepared-page object and its source object.
  QString AliasName;
  TfrxComponent* OriginalComponent = nullptr;

  // --- modes ---
  bool IsDesigning = false;
  bool IsLoading = false;
  bool IsPrinting = false;
  bool IsWriting = false;

  // --- geometry, relative to the parent ---
  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  virtual void SetLeft(double Value);
  virtual void SetTop(double Value);
  virtual void SetWidth(double Value);
  virtual void SetHeight(double Value);
  void SetBounds(double ALeft, double ATop, double AWidth, double AHeight);
  // Position summed over the ancestors up to a dialog page or the root.
  // Remembered until any object moves, so that asking for every object of a
  // deeply nested page costs no walk per object.
  virtual double AbsLeft() const;
  virtual double AbsTop() const;

  // --- font ---
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  virtual void SetFont(const TFont& Value);
  bool ParentFont() const { return FParentFont; }
  virtual void SetParentFont(bool Value);
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value) { FVisible = Value; }
  // Reaction to any change of the font: ParentFont becomes false, and the
  // font passes on to every child that takes its parent's font.
  virtual void FontChanged();

  // --- kinds, for the layers below the concrete classes ---
  virtual bool IsPage() const { return false; }
  virtual bool IsDialogPage() const { return false; }
  virtual bool IsReport() const { return false; }
  // Text objects: the memo text, lines joined by CR LF, CR LF at the end.
  virtual bool IsTextObject() const { return false; }
  virtual QString MemoText() const { return {}; }
  virtual void SetMemoText(const QString&) {}
  // Picture views of prepared pages fetch their picture from the cache
  // (reading an entry moves the cache's stream, hence not const).
  virtual void FetchCachedPicture(TfrxPictureCache&) {}

  // --- drawing ---
  // What a prepared page passes on to its text objects: the report's page
  // count, the copy being printed and the print scale factor (1 unless
  // printing).
  struct TPageDrawState {
    int TotalPages = 0;
    int CopyNo = 0;
    double PrintScale = 1;
  };
  // A prepared page draws itself and its objects on a canvas (the
  // container's DrawPage): scale 1 is 96 dpi, the offsets are the canvas
  // position of the paper's top-left corner. OddIndex tells the 2nd, 4th...
  // page (mirrored margins). Only pages draw; other components do nothing
  // here.
  virtual void DrawPreparedPage(Canvas&, double /*ScaleX*/, double /*ScaleY*/, double /*OffsetX*/, double /*OffsetY*/,
                                bool /*OddIndex*/, const TPageDrawState& /*State*/) {}

  // --- layout and storage hooks ---
  // Applies the children's Align settings.
  virtual void AlignChildren();
  // Called after the serializer read the object.
  virtual void Loaded() {}
  // The difference text of this object against its source object (prepared
  // pages): attributes " name=\"value\"" for what differs.
  virtual QString Diff(const TfrxComponent* Source) const;
  // The full serialized attribute text, then one blank and the
  // component-level difference against Source when there is one.
  virtual QString AllDiff(const TfrxComponent* Source) const;
  // The component-level difference against Source (not null): l, t, w, h,
  // Visible, font, ParentFont, Tag. Bands always write t; a memo that sizes
  // its own width never writes w.
  virtual QString ComponentLevelDiff(const TfrxComponent& Source) const;

  // Copy the source's properties (Assign) or properties and children
  // (AssignAll) through the serializer; the own children are cleared first.
  // The name is not copied.
  void Assign(const TfrxComponent& Source);
  void AssignAll(const TfrxComponent& Source);

  // Expires when the object is destroyed, so that a reference held by
  // another object (a band's Child, a view's DataSet) can tell it is gone.
  std::weak_ptr<const void> LifeToken() const;

 protected:
  // ComponentLevelDiff with its two variations: AlwaysTop writes t even when
  // equal; WriteWidth false leaves w out.
  QString ComponentDiff(const TfrxComponent& Source, bool AlwaysTop, bool WriteWidth) const;

 private:
  class TNameIndex;
  void CopyFrom(const TfrxComponent& Source, bool WithChildren);
  void AdoptChild(TfrxComponent* Child);
  void RemoveChild(TfrxComponent* Child);  // without destroying it
  // Points the object and its descendants at the page and report above the
  // object's (new) parent, and moves their names from the name indexes of
  // the reports they leave to those of the reports they join.
  void UpdateOwners();
  // The report's index of the names of its descendants (null for others).
  TNameIndex* NameIndex() const;
  void UpdateAbsolutePosition() const;

  TfrxComponent* FParent = nullptr;
  // Nearest page / report among the ancestors (not the object itself).
  TfrxComponent* FPageAbove = nullptr;
  TfrxComponent* FReportAbove = nullptr;
  mutable std::unique_ptr<TNameIndex> FNameIndex;
  // AbsLeft and AbsTop as of FAbsoluteEpoch (see AbsLeft).
  mutable std::uint64_t FAbsoluteEpoch = 0;
  mutable double FAbsLeft = 0, FAbsTop = 0;
  std::vector<std::unique_ptr<TfrxComponent>> FObjects;
  QString FName;
  QString FBaseName;
  double FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TFont FFont;
  bool FParentFont = true;
  bool FVisible = true;
  mutable std::shared_ptr<const char> FLifeToken;  // made on the first request
};

// FindObject for many names: the descendants of Root by name (letter case
// ignored), the first in tree order of equal names, gathered in one walk.
class TfrxNameLookup {
 public:
  explicit TfrxNameLookup(const TfrxComponent* Root);
  TfrxComponent* Find(const QString& Name) const;

 private:
  QHash<QString, TfrxComponent*> FObjects;
};

// The properties every component class publishes first, for the tables of
// the concrete classes.
namespace frx_component_props {
TPropInfo Name();
TPropInfo Tag();
TPropInfo Left();
TPropInfo Top();
TPropInfo Width();
TPropInfo Height();
TPropInfo Font();
TPropInfo ParentFont();
TPropInfo Visible();
TPropInfo GroupIndex();
TPropInfo Restrictions();
}  // namespace frx_component_props
