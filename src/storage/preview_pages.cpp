/*
 * Holds a prepared report as an XML document of named sections, together with source pages kept as
 * objects. During a run, AddSourcePage copies each template page and gives each copied object a
 * dictionary alias. AddPage and AddObject then write printed objects as records that name the
 * alias and hold only their differences from the source; pictures go to the picture cache. GetPage
 * rebuilds a page object from its item by laying records over the source text, and keeps recent
 * pages in a cache. SaveToStream rebuilds the sections from the objects; Load reads them back into
 * objects.
 */
#include "storage/preview_pages.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "platform/exception.h"
#include "storage/component.h"
#include "storage/picture_cache.h"
#include "storage/report.h"
#include "storage/wide_strings.h"
#include "storage/xml_document.h"
#include "storage/xml_escape.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"

namespace {

const QString kPreparedReport = QStringLiteral("preparedreport");
const QString kReport = QStringLiteral("report");
const QString kPreviewPages = QStringLiteral("previewpages");
const QString kSourcePages = QStringLiteral("sourcepages");
const QString kDictionary = QStringLiteral("dictionary");
const QString kOutline = QStringLiteral("outline");
const QString kAnchors = QStringLiteral("anchors");
const QString kLogicalPageNumbers = QStringLiteral("logicalpagenumbers");
const QString kPictureCache = QStringLiteral("picturecache");
const QString kReportPage = QStringLiteral("TfrxReportPage");
const QString kDMPPage = QStringLiteral("TfrxDMPPage");
// The paper number of a size of its own.
constexpr qint64 kCustomPaperSize = 256;

// Never returns null: an unregistered class, or one that yields no component, raises.
std::unique_ptr<TfrxComponent> CreateComponent(const QString& ClassName) {
  const TClassInfo* info = TClassRegistry::FindClass(ClassName);
  std::unique_ptr<TfrxComponent> component = info ? TfrxComponent::CreateByClass(*info) : nullptr;
  if (!component) throw Exception(QStringLiteral("Class %1 not found").arg(ClassName));
  return component;
}

// A page stored whole carries its class as the item's name.
bool IsWholePage(const QString& ItemName) {
  // Compared case-insensitively.
  return ItemName.compare(kReportPage, Qt::CaseInsensitive) == 0 ||
         ItemName.compare(kDMPPage, Qt::CaseInsensitive) == 0;
}

bool IsBand(const TfrxComponent& Component) {
  // False when TfrxBand is not registered.
  const TClassInfo* band = TClassRegistry::FindClass(u"TfrxBand");
  return band && Component.InheritsFrom(*band);
}

void SetProperty(TPersistent& Object, QStringView Name, const TPropValue& Value) {
  const TPropInfo* prop = Object.ClassInfo().FindProp(Name);
  // Unknown or read-only properties are ignored.
  if (prop && prop->Set) prop->Set(Object, Value);
}

// Empties a string or reference property, whichever kind the class gives it.
void ResetProperty(TPersistent& Object, QStringView Name) {
  // Properties of other kinds, or missing ones, stay as they are.
  const TPropInfo* prop = Object.ClassInfo().FindProp(Name);
  if (!prop || !prop->Set) return;
  if (prop->Kind == TTypeKind::tkString)
    prop->Set(Object, QString());
  else if (prop->Kind == TTypeKind::tkVariant)
    prop->Set(Object, QVariant());
  else if (prop->Kind == TTypeKind::tkClass && prop->IsReference)
    prop->Set(Object, static_cast<TPersistent*>(nullptr));
}

// Copies an outline or anchor item with its page moved by PageShift.
void CopyPlace(const TfrxXMLItem& From, TfrxXMLItem& To, int PageShift) {
  // The page attribute is then rewritten over the copied text. With shift 10, page="2" becomes
  // page="12"; an item without a page gets none.
  To.SetName(From.Name());
  To.SetText(From.Text());
  if (From.PropExists(QStringLiteral("page")))
    To.WriteProp(QStringLiteral("page"), QString::number(frxReadIntProp(From, QStringLiteral("page"), 0) + PageShift));
}

}  // namespace

// --- TfrxCustomPreviewPages ---

TfrxCustomPreviewPages::TfrxCustomPreviewPages(TfrxReport& Report) : FReport(Report) {}

TfrxCustomPreviewPages::~TfrxCustomPreviewPages() = default;

// --- TfrxPreviewPages: the document ---

TfrxPreviewPages::TfrxPreviewPages(TfrxReport& Report)
    : TfrxCustomPreviewPages(Report),
      FXMLDoc(std::make_unique<TfrxXMLDocument>()),
      FPictureCache(std::make_unique<TfrxPictureCache>()) {
  // The outline must exist first, because Clear ends in AttachSections, which calls
  // Outline().LevelRoot().
  SetOutline(std::make_unique<TfrxOutline>(*FXMLDoc, *this));
  Clear();
}

TfrxPreviewPages::~TfrxPreviewPages() = default;

TfrxXMLItem* TfrxPreviewPages::Section(const QString& Name) const { return FXMLDoc->Root()->FindItem(Name); }

// FPagesItem and the outline's current item point into the document, so they are set again here
// after every Clear or load.
void TfrxPreviewPages::AttachSections() {
  for (const QString& name :
       {kReport, kPreviewPages, kSourcePages, kDictionary, kOutline, kAnchors, kLogicalPageNumbers, kPictureCache})
    Section(name);
  FPagesItem = Section(kPreviewPages);
  Outline().LevelRoot();
}

int TfrxPreviewPages::GetCount() const { return FPagesItem->Count(); }

// CurPage -1 means no page yet, which keeps IncLogicalPageNumber from acting before the first
// AddPage.
void TfrxPreviewPages::Clear() {
  EmptyPageCache();
  FPreparedSources.clear();
  FSourcePages.clear();
  FXMLDoc->Clear();
  FXMLDoc->Root()->SetName(kPreparedReport);
  FDictionary.Clear();
  FPictureCache->Clear();
  CurPage = -1;
  FXMLSize = 0;
  FLogicalPageN = 0;
  // Last, because FXMLDoc->Clear dropped the items that FPagesItem and the outline referred to.
  AttachSections();
}

// --- loading ---

template <class ReadDocument>
void TfrxPreviewPages::Load(ReadDocument Read) {
  // The order matters: the sections are attached before they are read, and source pages come
  // before the dictionary, whose entries are checked against SourcePageCount and looked up in
  // those pages.
  Clear();
  try {
    Read();
    AttachSections();
    ReadReportSection();
    ReadSourcePages();
    ReadDictionary();
    FPictureCache->LoadFromXML(Section(kPictureCache));
  } catch (...) {
    // A report that failed to load is not shown half.
    Clear();
    throw;
  }
}

void TfrxPreviewPages::LoadFromStream(QIODevice& Stream) {
  // The pages' records stay as bytes until a page is built: a fraction of
  // the memory of their items.
  Load([&] { FXMLDoc->LoadKeepingSource(Stream); });
}

void TfrxPreviewPages::LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading) {
  // Takes ownership of Stream; AllowPartialLoading is passed to the document as given.
  Load([&] { FXMLDoc->LoadFromStream(std::move(Stream), AllowPartialLoading); });
}

bool TfrxPreviewPages::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound) {
  // A missing file returns false without touching the current contents. With ExceptionIfNotFound,
  // the failed open raises EStreamError instead.
  if (!ExceptionIfNotFound && !QFileInfo::exists(FileName)) return false;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
  LoadFromStream(file);
  return true;
}

void TfrxPreviewPages::ReadReportSection() {
  TfrxXMLItem* section = Section(kReport);
  // An empty section leaves the report's properties as they are; otherwise only the first child is
  // read.
  if (section->Count() == 0) return;
  // Problems with single attributes are the serializer's to collect; the
  // load goes on without them.
  TfrxXMLSerializer serializer;
  serializer.OldFormat = FXMLDoc->OldVersion();
  serializer.Owner = &Report();
  serializer.ReadRootComponent(&Report(), section->ChildAt(0));
}

void TfrxPreviewPages::ReadSourcePages() {
  TfrxXMLItem* section = Section(kSourcePages);
  TfrxXMLSerializer serializer;
  serializer.OldFormat = FXMLDoc->OldVersion();
  for (int i = 0; i < section->Count(); ++i) {
    TfrxXMLItem* item = section->ChildAt(i);
    // Any name other than TfrxDMPPage, in any case, makes a report page.
    auto page = CreateComponent(item->Name().compare(kDMPPage, Qt::CaseInsensitive) == 0 ? kDMPPage : kReportPage);
    serializer.Owner = page.get();
    serializer.ReadRootComponent(page.get(), item);
    // Records are laid over this text when pages are built.
    for (TfrxComponent* object : page->AllObjects()) object->SetBaseName(serializer.WriteComponentStr(object));
    FSourcePages.push_back(std::move(page));
  }
  // The source pages now live as objects only.
  section->Clear();
}

void TfrxPreviewPages::ReadDictionary() {
  const TfrxXMLItem* section = Section(kDictionary);
  // Each source page's objects by name, gathered on the first entry that asks.
  std::vector<std::unique_ptr<TfrxNameLookup>> objects(FSourcePages.size());
  std::vector<TfrxDictionary::TEntry> entries;
  entries.reserve(size_t(section->Count()));
  for (int i = 0; i < section->Count(); ++i) {
    const TfrxXMLItem* item = section->ChildAt(i);
    // The text is name="PageN.Object", the source name not escaped.
    const QString text = item->Text().trimmed();
    // Trimmed text name="Page0.Memo1" loses its first six characters and its closing quote, giving
    // Page0.Memo1. Text under seven characters gives an empty name, which fails the page check.
    const QString sourceName = text.size() >= 7 ? text.mid(6, text.size() - 7) : QString();
    const qsizetype dot = sourceName.indexOf(u'.');
    const QString pagePart = dot < 0 ? sourceName : sourceName.left(dot);
    bool ok = false;
    // mid(4) drops four characters unchecked: Page0 gives 0.
    const int page = pagePart.mid(4).toInt(&ok);
    if (!ok || page < 0 || page >= SourcePageCount())
      throw Exception(QStringLiteral("The dictionary entry %1 refers to \"%2\", but there is no such source page")
                          .arg(item->Name(), sourceName));
    TfrxComponent* object = nullptr;
    // A name without a dot refers to the page itself, so no object is looked up.
    if (dot >= 0) {
      auto& lookUp = objects[size_t(page)];
      if (!lookUp) lookUp = std::make_unique<TfrxNameLookup>(SourcePages(page));
      // The object part is limited to 255 characters.
      object = lookUp->Find(sourceName.mid(dot + 1, 255));
    }
    entries.push_back({item->Name(), sourceName, object});
  }
  FDictionary.AddAll(std::move(entries));
}

// --- saving ---

void TfrxPreviewPages::RebuildSections() {
  // The report section becomes one item: the report's class name, and four settings as attribute
  // text. Only the report name is escaped.
  TfrxXMLItem* report = Section(kReport);
  report->Clear();
  TfrxXMLItem* reportItem = report->Add();
  reportItem->SetName(Report().ClassName());
  auto flag = [](bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); };
  reportItem->SetText(QStringLiteral("DotMatrixReport=\"%1\" PreviewOptions.OutlineVisible=\"%2\" "
                                     "PreviewOptions.OutlineWidth=\"%3\" ReportOptions.Name=\"%4\"")
                          .arg(flag(Report().DotMatrixReport), flag(Report().PreviewOptions.OutlineVisible),
                               QString::number(Report().PreviewOptions.OutlineWidth),
                               EscapeAttributeText(Report().ReportOptions.Name)));

  TfrxXMLItem* sourcePages = Section(kSourcePages);
  sourcePages->Clear();
  TfrxXMLSerializer serializer;
  // Written fresh on every save, because the section is cleared after each save and load.
  for (const auto& page : FSourcePages) {
    serializer.Owner = page.get();
    serializer.WriteRootComponent(page.get(), true, false, sourcePages->Add());
  }

  TfrxXMLItem* dictionary = Section(kDictionary);
  dictionary->Clear();
  for (int i = 0; i < FDictionary.Count(); ++i) {
    TfrxXMLItem* item = dictionary->Add();
    item->SetName(FDictionary.Names(i));
    // The form ReadDictionary parses: name="Page<N>.<Object>".
    item->SetText(QStringLiteral("name=\"") + FDictionary.GetSourceName(FDictionary.Names(i)) + u'"');
  }

  FPictureCache->SaveToXML(Section(kPictureCache));
}

void TfrxPreviewPages::SaveToStream(QIODevice& Stream) {
  // The sections must reflect the current objects before the document is written.
  RebuildSections();
  FXMLDoc->SaveToStream(Stream);
  // The source pages are kept as objects; their text is only for the file.
  Section(kSourcePages)->Clear();
}

void TfrxPreviewPages::SaveToFile(const QString& FileName) {
  // QSaveFile writes to a temporary file and replaces FileName only on commit().
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
  // Leaving without commit() discards the temporary file.
  SaveToStream(file);
  // The data is flushed and synced to disk before commit() puts the file in place; any failure
  // raises and discards the temporary file.
  if (!file.flush() || ::fsync(file.handle()) != 0 || !file.commit())
    throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
}

// --- building pages ---

TfrxXMLItem* TfrxPreviewPages::PageItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FPagesItem->ChildAt(Index);
}

TfrxComponent* TfrxPreviewPages::SourcePageOf(const QString& ItemName) const {
  // "page" and the source page number, at most five digits.
  const QString digits = ItemName.mid(4);
  // "page12" gives 12, with the prefix in any case. At most five digits keeps toInt within int,
  // and digits alone rule out a negative index.
  const bool wellFormed = ItemName.startsWith(QLatin1StringView("page"), Qt::CaseInsensitive) && !digits.isEmpty() &&
                          digits.size() <= 5 &&
                          std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  if (!wellFormed)
    throw EConvertError(
        QStringLiteral("The page item \"%1\" is neither a page class nor \"page\" and a source page number")
            .arg(ItemName));
  const int index = digits.toInt();
  if (index >= SourcePageCount())
    throw EListError(
        QStringLiteral("The page item \"%1\" refers to source page %2, which does not exist").arg(ItemName).arg(index));
  return SourcePages(index);
}

TfrxComponent* TfrxPreviewPages::GetPage(int Index) {
  // An empty report has no page to build, so it returns null.
  if (GetCount() == 0) return nullptr;
  TfrxXMLItem* item = PageItem(Index);
  // While the engine runs, the cache is not consulted: the page is built again from its item.
  if (!Engine.Running) {
    auto cached = std::find_if(FPageCache.begin(), FPageCache.end(), [Index](auto& e) { return e.first == Index; });
    if (cached != FPageCache.end()) {
      // A hit is swapped with the front, so the most recently used page sits first and eviction
      // takes from the back.
      std::iter_swap(cached, FPageCache.begin());
      return FPageCache.front().second.get();
    }
  }
  std::unique_ptr<TfrxComponent> page = BuildPage(item);
  page->AlignChildren();
  FPageCache.insert(FPageCache.begin(), {Index, std::move(page)});
  const int limit = Report().PreviewOptions.PagesInCache;
  // At least one page always stays, even when PagesInCache is 0.
  if (FPageCache.size() > 1 && qsizetype(FPageCache.size()) > limit) EvictLastPage();
  return FPageCache.front().second.get();
}

void TfrxPreviewPages::EmptyPageCache() { FPageCache.clear(); }

void TfrxPreviewPages::EvictLastPage() {
  const int index = FPageCache.back().first;
  // With the file cache, the evicted page's item is also unloaded, if it is unloadable and still
  // in the list.
  if (Report().EngineOptions.UseFileCache && index < GetCount()) {
    TfrxXMLItem* item = FPagesItem->ChildAt(index);
    if (item->Unloadable()) FXMLDoc->UnloadItem(item);
  }
  FPageCache.pop_back();
}

std::unique_ptr<TfrxComponent> TfrxPreviewPages::BuildPage(TfrxXMLItem* Item) {
  TfrxXMLSerializer serializer;
  serializer.OldFormat = FXMLDoc->OldVersion();
  // Makes sure the item's records are in memory before they are read.
  FXMLDoc->LoadItem(Item);
  const QString name = Item->Name();
  // A whole page carries everything in its own item; other pages start as a copy of their source
  // page and take its records.
  if (IsWholePage(name)) {
    auto page = CreateComponent(name);
    serializer.Owner = page.get();
    serializer.ReadRootComponent(page.get(), Item);
    return page;
  }
  const TfrxComponent* source = SourcePageOf(name);
  auto page = CreateComponent(source->ClassName());
  page->Assign(*source);
  page->SetName(source->Name());
  serializer.Owner = page.get();
  BuildObjects(serializer, page.get(), Item);
  return page;
}

void TfrxPreviewPages::BuildObjects(TfrxXMLSerializer& Serializer, TfrxComponent* Page, const TfrxXMLItem* Item) {
  // Depth first without recursion: the nesting comes from the file.
  struct Pending {
    const TfrxXMLItem* Item;
    TfrxComponent* Object;
    int NextChild;
  };
  std::vector<Pending> stack{{Item, Page, 0}};
  while (!stack.empty()) {
    Pending& top = stack.back();
    // A level is done when NextChild reaches its item's count.
    if (top.NextChild == top.Item->Count()) {
      stack.pop_back();
      continue;
    }
    const TfrxXMLItem* record = top.Item->ChildAt(top.NextChild++);
    TfrxComponent* parent = top.Object;
    // A short name stands for a source object: its full text first, then
    // the record's differences, which therefore win.
    const QString name = record->Name();
    const TfrxComponent* source = FDictionary.GetObject(name);
    const TfrxPreparedComponent* prepared = source ? PreparedSource(*source) : nullptr;
    // A name not in the dictionary is read as a class name, followed by the record's text.
    TfrxComponent* object = prepared ? Serializer.ReadComponentStr(parent, *prepared, record->Text(), true)
                                     : Serializer.ReadComponentStr(
                                           parent, (source ? source->BaseName() : name) + u' ' + record->Text(), true);
    if (!object) throw Exception(QStringLiteral("Class %1 not found").arg(name));
    object->SetParent(parent);
    if (source) {
      // Takes the source's name whatever the text said, and its picture from the cache.
      object->SetName(source->Name());
      object->FetchCachedPicture(*FPictureCache);
    }
    // This push may move the stack's elements, so top is not used after it and is fetched again
    // each loop.
    stack.push_back({record, object, 0});
  }
}

// Keyed by the source's address; the text is prepared again only when its BaseName has changed
// since the last call. The returned pointer belongs to the map entry.
const TfrxPreparedComponent* TfrxPreviewPages::PreparedSource(const TfrxComponent& Source) {
  const QString text = Source.BaseName();
  const auto [at, added] = FPreparedSources.try_emplace(&Source);
  TPreparedSource& entry = at->second;
  if (added || entry.Text != text) {
    entry.Text = text;
    entry.Prepared = TfrxXMLSerializer::PrepareComponentStr(text);
  }
  return entry.Prepared.get();
}

void TfrxPreviewPages::DrawPage(int Index, Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX,
                                double OffsetY) {
  // Out of range: nothing is drawn. Index 1, the second page, counts as odd.
  if (Index < 0 || Index >= GetCount()) return;
  if (TfrxComponent* page = GetPage(Index))
    page->DrawPreparedPage(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY, Index % 2 == 1, {GetCount(), CopyNo, PrintScale});
}

QSize TfrxPreviewPages::GetPageSize(int Index) {
  if (Index < 0 || Index >= GetCount()) return {0, 0};
  const QString name = FPagesItem->ChildAt(Index)->Name();
  // Record-based pages take their size from the source page without being built; whole pages are
  // built and cached.
  const TfrxComponent* page = IsWholePage(name) ? GetPage(Index) : SourcePageOf(name);
  return {qRound(page->Width()), qRound(page->Height())};
}

// --- the preview's page edits ---

void TfrxPreviewPages::ModifyPage(int Index, TfrxComponent* Page) {
  TfrxXMLItem* item = PageItem(Index);
  // The new content stays in memory and counts as loaded, so it is neither swapped out nor read
  // back over.
  item->SetUnloadable(false);
  item->Clear();
  item->SetLoaded(true);
  TfrxXMLSerializer serializer;
  serializer.Owner = Page;
  serializer.WriteRootComponent(Page, true, false, item);
  // Page may be one of the cached pages: it goes only now.
  EmptyPageCache();
}

void TfrxPreviewPages::AddEmptyPage(int Index) {
  // The new item has the neighbour's name and no records, so it builds as the bare source page, or
  // as an empty page of that class.
  if (GetCount() == 0) return;
  // The page beside it is looked up first: a bad index fails before anything is made.
  const QString name = PageItem(Index)->Name();
  auto* page = new TfrxXMLItem;
  page->SetName(name);
  FPagesItem->InsertItem(Index, page);
  EmptyPageCache();
}

void TfrxPreviewPages::DeletePage(int Index) {
  // At least one page always stays. The item is deleted through PageItem, so a bad index raises
  // first.
  if (GetCount() < 2) return;
  delete PageItem(Index);
  EmptyPageCache();
}

// --- anchors and other reports ---

void TfrxPreviewPages::AddAnchor(const QString& Text) {
  // At the current page, and at the engine's CurY rounded.
  frxWritePlace(*Section(kAnchors)->Add(), Text, CurPage, qRound(Engine.CurY));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const QString& Text) const {
  const TfrxXMLItem* anchors = Section(kAnchors);
  // Searched from the last, so the latest anchor with that text wins; the case is ignored.
  for (int i = anchors->Count() - 1; i >= 0; --i) {
    TfrxXMLItem* anchor = anchors->ChildAt(i);
    if (anchor->ReadProp(QStringLiteral("text")).compare(Text, Qt::CaseInsensitive) == 0) return anchor;
  }
  return nullptr;
}

int TfrxPreviewPages::GetAnchorPage(const QString& Text) const {
  const TfrxXMLItem* anchor = FindAnchor(Text);
  // Pages are stored from 0 and returned from 1: page="4" gives 5, and an unknown anchor gives 1.
  return anchor ? frxReadIntProp(*anchor, QStringLiteral("page"), 0) + 1 : 1;
}

void TfrxPreviewPages::AddFrom(const TfrxReport& Other) {
  TfrxPreviewPages& other = Other.PreviewPages();
  // Pages already here shift the other report's places: with 3 pages here, an anchor on its page 0
  // becomes page 3.
  const int shift = GetCount();
  const int count = other.GetCount();
  TfrxXMLSerializer serializer;
  for (int i = 0; i < count; ++i) {
    TfrxComponent* page = other.GetPage(i);
    serializer.Owner = page;
    // Each page is written whole, under its class name, so it needs none of the other report's
    // source pages.
    serializer.WriteRootComponent(page, true, false, FPagesItem->Add());
  }

  const TfrxXMLItem* otherAnchors = other.Section(kAnchors);
  TfrxXMLItem* anchors = Section(kAnchors);
  for (int i = 0, n = otherAnchors->Count(); i < n; ++i) CopyPlace(*otherAnchors->ChildAt(i), *anchors->Add(), shift);

  // The outline is copied level by level without recursion; counts are taken
  // first so that copying a report into itself ends.
  struct Pending {
    const TfrxXMLItem* From;
    TfrxXMLItem* To;
    int NextChild;
    int Count;
  };
  const TfrxXMLItem* otherOutline = other.Section(kOutline);
  std::vector<Pending> stack{{otherOutline, Section(kOutline), 0, otherOutline->Count()}};
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.NextChild == top.Count) {
      stack.pop_back();
      continue;
    }
    const TfrxXMLItem* from = top.From->ChildAt(top.NextChild++);
    TfrxXMLItem* to = top.To->Add();
    CopyPlace(*from, *to, shift);
    stack.push_back({from, to, 0, from->Count()});
  }
  EmptyPageCache();
}

// --- report runs ---

void TfrxPreviewPages::Initialize() {
  // These take effect only while the picture cache has no segment; later calls are ignored by its
  // setters.
  FPictureCache->SetUseFileCache(Report().PreviewOptions.PictureCacheInFile);
  FPictureCache->SetTempDir(Report().EngineOptions.TempDir);
  FXMLDoc->TempDir = Report().EngineOptions.TempDir;
}

int TfrxPreviewPages::SourcePageIndex(const TfrxComponent* Page) const {
  // Found through the OriginalComponent link that AddSourcePage sets.
  for (int i = 0; i < SourcePageCount(); ++i)
    if (SourcePages(i)->OriginalComponent == Page) return i;
  throw Exception(QStringLiteral("The page %1 has no source page").arg(Page->Name()));
}

TfrxComponent* TfrxPreviewPages::CopyToSourcePage(TfrxComponent& Template, TfrxComponent& ParentCopy, int SourcePage) {
  TfrxComponent* copy = ParentCopy.Add(CreateComponent(Template.ClassName()));
  copy->Assign(Template);
  copy->SetName(Template.Name());
  if (copy->IsTextObject()) {
    // A source object shows what was printed; it takes no data of its own.
    ResetProperty(*copy, u"DataField");
    ResetProperty(*copy, u"DataSet");
    ResetProperty(*copy, u"DataSetName");
  }
  // Bands take "b"; other objects take the first letter of their BaseName, lowered. AddUnique
  // returns the alias under which the dictionary stores the copy.
  const QString base = IsBand(*copy) ? QStringLiteral("b") : copy->BaseName().left(1).toLower();
  const QString alias =
      FDictionary.AddUnique(base, QStringLiteral("Page%1.%2").arg(SourcePage).arg(copy->Name()), copy);
  copy->AliasName = alias;
  Template.AliasName = alias;
  // The two-way link lets WriteRecord find the copy from a printed object, and SourcePageIndex
  // find the source page from a template.
  copy->OriginalComponent = &Template;
  Template.OriginalComponent = copy;
  TfrxXMLSerializer serializer;
  // With csDefaultDiff the base text is only the class name, so WriteRecord then writes every
  // difference on the final pass.
  copy->SetBaseName((copy->frComponentStyle & csDefaultDiff) ? copy->ClassName() : serializer.WriteComponentStr(copy));
  return copy;
}

void TfrxPreviewPages::AddSourcePage(TfrxComponent* Page) {
  // Taken before the push, so it is the new page's index.
  const int index = SourcePageCount();
  auto copy = CreateComponent(Page->ClassName());
  copy->Assign(*Page);
  copy->SetName(Page->Name());
  copy->OriginalComponent = Page;
  Page->OriginalComponent = copy.get();
  TfrxComponent* sourcePage = copy.get();
  FSourcePages.push_back(std::move(copy));

  std::vector<std::pair<TfrxComponent*, TfrxComponent*>> pending;  // template, parent copy
  // Pushed in reverse so that they are popped in their own order.
  for (int i = Page->ObjectCount() - 1; i >= 0; --i) pending.emplace_back(Page->Objects(i), sourcePage);
  while (!pending.empty()) {
    auto [object, parentCopy] = pending.back();
    pending.pop_back();
    // An object without csPreviewVisible is skipped together with everything below it.
    if (!(object->frComponentStyle & csPreviewVisible)) continue;
    TfrxComponent* objectCopy = CopyToSourcePage(*object, *parentCopy, index);
    for (int i = object->ObjectCount() - 1; i >= 0; --i) pending.emplace_back(object->Objects(i), objectCopy);
  }
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent* Obj) {
  // The parent's copy comes through OriginalComponent; climbing from it must end at one of the
  // source pages, otherwise this raises.
  TfrxComponent* parentCopy = Obj->Parent() ? Obj->Parent()->OriginalComponent : nullptr;
  TfrxComponent* root = parentCopy;
  while (root && root->Parent()) root = root->Parent();
  for (int i = 0; root && i < SourcePageCount(); ++i)
    if (SourcePages(i) == root) {
      CopyToSourcePage(*Obj, *parentCopy, i);
      return;
    }
  throw Exception(QStringLiteral("The parent of %1 has no copy in a source page").arg(Obj->Name()));
}

void TfrxPreviewPages::AddPage(const TfrxComponent* Page) {
  const QString name = QStringLiteral("page") + QString::number(SourcePageIndex(Page));
  TfrxXMLItem* item;
  // With apWriteOver, the next existing page is reused before any new one is added.
  if (AddPageAction == apWriteOver && CurPage + 1 < GetCount()) {
    // A later pass writes over the page an earlier pass made.
    item = FPagesItem->ChildAt(++CurPage);
    item->Clear();
    item->SetLoaded(true);
  } else {
    item = FPagesItem->Add();
    CurPage = GetCount() - 1;
    // The first two pages stay in memory; later ones may be swapped out.
    item->SetUnloadable(CurPage >= 2);
  }
  item->SetName(name);
  item->SetText({});
  SwapOutEarlierPages();
}

void TfrxPreviewPages::SwapOutEarlierPages() {
  const TfrxEngineOptions& options = Report().EngineOptions;
  // With MaxMemSize 10, swapping starts once the size estimate passes 10485760 bytes.
  if (!options.UseFileCache || FXMLSize <= qint64(options.MaxMemSize) * 1024 * 1024) return;
  for (int i = CurPage - 1; i >= 0; --i) {
    TfrxXMLItem* item = FPagesItem->ChildAt(i);
    // Walks back from the page before CurPage and stops at the first unloadable page that is no
    // longer loaded.
    if (item->Unloadable() && !item->Loaded()) break;
    FXMLDoc->UnloadItem(item);
  }
  // The estimate starts again from zero.
  FXMLSize = 0;
}

void TfrxPreviewPages::WriteRecord(const TfrxComponent& Obj, TfrxXMLItem& Item) {
  QString name, text;
  if (const TfrxComponent* source = Obj.OriginalComponent) {
    name = Obj.AliasName;
    // Before the final pass, only the component-level difference is kept. On the final pass,
    // csDefaultDiff objects, whose source text is only the class name, carry all their
    // differences.
    if (!Engine.FinalPass)
      text = Obj.ComponentLevelDiff(*source);
    else if (Obj.frComponentStyle & csDefaultDiff)
      text = Obj.AllDiff(source);
    else
      text = Obj.Diff(source);
  } else {
    // Without a source the record is a class name and full text, which BuildObjects reads as a
    // class name followed by text.
    name = Obj.ClassName();
    text = Obj.AllDiff(nullptr);
  }
  Item.SetName(name);
  Item.SetText(text);
  // A rough size: name 5 and text 40 characters add 45, plus the size of an item, plus 16.
  FXMLSize += name.size() + text.size() + qint64(sizeof(TfrxXMLItem)) + 16;
}

void TfrxPreviewPages::AddObject(const TfrxComponent* Obj) {
  // PageItem raises when no page has been added yet, since CurPage is then -1.
  std::vector<std::pair<const TfrxComponent*, TfrxXMLItem*>> pending{{Obj, PageItem(CurPage)}};
  while (!pending.empty()) {
    auto [object, parentItem] = pending.back();
    pending.pop_back();
    // An object hidden either way is skipped together with its children.
    if (!object->Visible() || !(object->frComponentStyle & csPreviewVisible)) continue;
    TfrxXMLItem* item = parentItem->Add();
    WriteRecord(*object, *item);
    for (int i = object->ObjectCount() - 1; i >= 0; --i) pending.emplace_back(object->Objects(i), item);
  }
}

int TfrxPreviewPages::AddPicture(const TPicture& Picture) { return FPictureCache->AddPicture(Picture); }

void TfrxPreviewPages::Finish() {
  EmptyPageCache();
  // The templates may go once the run is over.
  for (const auto& page : FSourcePages) {
    // Dropping the links on both the pages and their objects means no source page refers to a
    // template afterwards.
    page->OriginalComponent = nullptr;
    for (TfrxComponent* object : page->AllObjects()) object->OriginalComponent = nullptr;
  }
}

// --- logical page numbers ---

TfrxXMLItem* TfrxPreviewPages::LogicalPageItem(int Index) {
  TfrxXMLItem* section = Section(kLogicalPageNumbers);
  while (section->Count() <= Index) section->Add()->SetName(QStringLiteral("page"));
  return section->ChildAt(Index);
}

void TfrxPreviewPages::IncLogicalPageNumber() {
  // Nothing is counted before the first page.
  if (CurPage < 0) return;
  ++FLogicalPageN;
  LogicalPageItem(CurPage)->WriteProp(QStringLiteral("n"), QString::number(FLogicalPageN));
}

void TfrxPreviewPages::ResetLogicalPageNumber() {
  // The group that ends here covers the last LogicalPageN pages up to CurPage.
  for (int i = CurPage; i >= 0 && i > CurPage - FLogicalPageN; --i)
    LogicalPageItem(i)->WriteProp(QStringLiteral("t"), QString::number(FLogicalPageN));
  FLogicalPageN = 0;
}

int TfrxPreviewPages::ReadLogicalNumber(const QString& Name) const {
  const TfrxXMLItem* section = Section(kLogicalPageNumbers);
  // 0 when CurPage has no item.
  if (CurPage < 0 || CurPage >= section->Count()) return 0;
  return frxReadIntProp(*section->ChildAt(CurPage), Name, 0);
}

int TfrxPreviewPages::GetLogicalPageNo() const { return ReadLogicalNumber(QStringLiteral("n")); }

int TfrxPreviewPages::GetLogicalTotalPages() const { return ReadLogicalNumber(QStringLiteral("t")); }

// --- pages of other sizes ---

void TfrxPreviewPages::UpdatePageDimensions(const TfrxComponent* Page, double Width, double Height) {
  TfrxComponent* source = SourcePages(SourcePageIndex(Page));
  // The source page is switched to a paper size of its own; the sizes are divided by fr01cm before
  // they are set.
  SetProperty(*source, u"PaperSize", kCustomPaperSize);
  SetProperty(*source, u"PaperWidth", Width / fr01cm);
  SetProperty(*source, u"PaperHeight", Height / fr01cm);
}
