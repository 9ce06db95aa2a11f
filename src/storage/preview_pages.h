#pragma once

#include <QIODevice>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/dictionary.h"
#include "storage/outline.h"

class Canvas;
class TfrxComponent;
class TfrxReport;
class TfrxPictureCache;
class TfrxXMLDocument;
class TfrxXMLItem;
class TfrxPreparedComponent;
class TfrxXMLSerializer;
class TPicture;

// Whether the engine's next AddPage may reuse an existing page.
enum TfrxAddPageAction { apWriteOver, apAdd };

// What the prepared pages need to know of a report run in progress.
struct TfrxEngineState {
  // Pages are being added: GetPage builds afresh instead of reusing.
  bool Running = false;
  // The run's last (or only) pass: records carry the objects' own difference
  // texts; an earlier pass writes only the component-level difference.
  bool FinalPass = true;
  // Vertical position on the current page, in pixels.
  double CurY = 0;
};

// The prepared report as the report component, the preview, printing and
// export see it: pages to count, build and edit, and the operations by which
// a report run adds pages and objects.
class TfrxCustomPreviewPages {
 public:
  virtual ~TfrxCustomPreviewPages();
  TfrxCustomPreviewPages(const TfrxCustomPreviewPages&) = delete;
  TfrxCustomPreviewPages& operator=(const TfrxCustomPreviewPages&) = delete;

  TfrxReport& Report() const { return FReport; }
  TfrxCustomOutline& Outline() const { return *FOutline; }

  TfrxAddPageAction AddPageAction = apWriteOver;
  // The page a report run is writing; -1 before the first.
  int CurPage = -1;
  // The page the preview shows (set before printing and export).
  int CurPreviewPage = 0;
  TfrxEngineState Engine;
  // What printing passes to text objects: the copy being printed (0 when
  // not printing) and the print scale factor.
  int CopyNo = 0;
  double PrintScale = 1;

  int Count() const { return GetCount(); }

  virtual int GetCount() const = 0;
  // The built page (owned by the container), or null when there are no pages.
  virtual TfrxComponent* GetPage(int Index) = 0;
  // Width and height in pixels; (0, 0) for no pages or an index out of range.
  virtual QSize GetPageSize(int Index) = 0;
  virtual void Clear() = 0;
  virtual void Initialize() = 0;
  virtual void AddObject(const TfrxComponent* Obj) = 0;
  virtual void AddPage(const TfrxComponent* Page) = 0;
  virtual void AddSourcePage(TfrxComponent* Page) = 0;
  virtual void AddToSourcePage(TfrxComponent* Obj) = 0;
  virtual void Finish() = 0;
  virtual void IncLogicalPageNumber() = 0;
  virtual void ResetLogicalPageNumber() = 0;
  // Stores the picture of a picture view once; returns its ImageIndex.
  virtual int AddPicture(const TPicture& Picture) = 0;
  virtual int GetLogicalPageNo() const = 0;
  virtual int GetLogicalTotalPages() const = 0;
  virtual void AddEmptyPage(int Index) = 0;
  virtual void DeletePage(int Index) = 0;
  virtual void ModifyPage(int Index, TfrxComponent* Page) = 0;
  // Draws page Index on a canvas: scale 1 is 96 dpi; the offsets, in device
  // pixels, place the paper's top-left corner. Nothing for a bad index.
  virtual void DrawPage(int Index, Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) = 0;
  // Reads the whole report; the stream stays the caller's.
  virtual void LoadFromStream(QIODevice& Stream) = 0;
  // With partial loading the container keeps the stream, and swappable pages
  // stay in it until they are built.
  virtual void LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading) = 0;
  virtual void SaveToStream(QIODevice& Stream) = 0;
  // False, changing nothing, when the file does not exist and
  // ExceptionIfNotFound is false.
  virtual bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = false) = 0;
  virtual void SaveToFile(const QString& FileName) = 0;

 protected:
  explicit TfrxCustomPreviewPages(TfrxReport& Report);
  void SetOutline(std::unique_ptr<TfrxCustomOutline> Value) { FOutline = std::move(Value); }

 private:
  TfrxReport& FReport;
  std::unique_ptr<TfrxCustomOutline> FOutline;
};

// The prepared report kept as one XML document (root `preparedreport`):
// finished pages as compact object records in `previewpages`, the source
// pages whose objects the records refer to by short names, the dictionary of
// those names, the outline, anchors, logical page numbers and the picture
// cache. A page's objects are built only when it is asked for, and the last
// built pages are kept in a small cache.
class TfrxPreviewPages final : public TfrxCustomPreviewPages {
 public:
  explicit TfrxPreviewPages(TfrxReport& Report);
  ~TfrxPreviewPages() override;

  TfrxXMLDocument& XMLDoc() const { return *FXMLDoc; }
  // The `previewpages` section: one child per finished page.
  TfrxXMLItem* PagesItem() const { return FPagesItem; }
  int SourcePageCount() const { return int(FSourcePages.size()); }
  TfrxComponent* SourcePages(int Index) const { return FSourcePages[size_t(Index)].get(); }
  TfrxDictionary& Dictionary() { return FDictionary; }
  const TfrxDictionary& Dictionary() const { return FDictionary; }
  TfrxPictureCache& PictureCache() const { return *FPictureCache; }
  // Estimated bytes of page records written since the last swap.
  qint64 XMLSize() const { return FXMLSize; }

  int GetCount() const override;
  TfrxComponent* GetPage(int Index) override;
  QSize GetPageSize(int Index) override;
  void Clear() override;
  // Takes the picture cache mode and the temporary folder from the report.
  void Initialize() override;
  // Appends Obj and its descendants to the current page as records.
  void AddObject(const TfrxComponent* Obj) override;
  // Starts a page made from the source page of the template Page.
  void AddPage(const TfrxComponent* Page) override;
  // Copies the template Page and its objects into a new source page.
  void AddSourcePage(TfrxComponent* Page) override;
  // Copies an object created during the run into the source page that holds
  // the copy of its parent.
  void AddToSourcePage(TfrxComponent* Obj) override;
  void Finish() override;
  void IncLogicalPageNumber() override;
  void ResetLogicalPageNumber() override;
  int AddPicture(const TPicture& Picture) override;
  int GetLogicalPageNo() const override;
  int GetLogicalTotalPages() const override;
  void AddEmptyPage(int Index) override;
  void DeletePage(int Index) override;
  void ModifyPage(int Index, TfrxComponent* Page) override;
  void DrawPage(int Index, Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
  void LoadFromStream(QIODevice& Stream) override;
  void LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading) override;
  void SaveToStream(QIODevice& Stream) override;
  bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = false) override;
  // Writes a temporary file next to FileName and renames it over FileName
  // once it is complete and on disk, so a failed save leaves the old file.
  void SaveToFile(const QString& FileName) override;

  // Drops every built page; the next GetPage builds afresh.
  void EmptyPageCache();

  // An anchor at the current page and the run's current vertical position.
  void AddAnchor(const QString& Text);
  // The last anchor whose text is Text (letter case ignored), or null.
  TfrxXMLItem* FindAnchor(const QString& Text) const;
  // The 1-based page of FindAnchor(Text); 1 when there is none.
  int GetAnchorPage(const QString& Text) const;
  // Appends the pages (stored whole), anchors and outline of another report.
  void AddFrom(const TfrxReport& Other);
  // Gives the source page of the template Page a custom paper size of
  // Width x Height pixels.
  void UpdatePageDimensions(const TfrxComponent* Page, double Width, double Height);

 private:
  TfrxXMLItem* Section(const QString& Name) const;
  // Finds or creates every section and points PagesItem and the outline at them.
  void AttachSections();
  template <class ReadDocument>
  void Load(ReadDocument Read);
  void ReadReportSection();
  void ReadSourcePages();
  void ReadDictionary();
  void RebuildSections();

  // Page item Index; EListError when out of range.
  TfrxXMLItem* PageItem(int Index) const;
  // The source page a `page`+N item is made from.
  TfrxComponent* SourcePageOf(const QString& ItemName) const;
  // The index of the source page copied from the template Page.
  int SourcePageIndex(const TfrxComponent* Page) const;
  std::unique_ptr<TfrxComponent> BuildPage(TfrxXMLItem* Item);
  void BuildObjects(TfrxXMLSerializer& Serializer, TfrxComponent* Page, const TfrxXMLItem* Item);
  // Source's full text read once for all the objects made from it; null
  // when it is read whole for each.
  const TfrxPreparedComponent* PreparedSource(const TfrxComponent& Source);
  void EvictLastPage();
  void WriteRecord(const TfrxComponent& Obj, TfrxXMLItem& Item);
  void SwapOutEarlierPages();
  TfrxComponent* CopyToSourcePage(TfrxComponent& Template, TfrxComponent& ParentCopy, int SourcePage);
  // The logical page number item of page Index, created (with those before
  // it) when missing.
  TfrxXMLItem* LogicalPageItem(int Index);
  int ReadLogicalNumber(const QString& Name) const;

  std::unique_ptr<TfrxXMLDocument> FXMLDoc;
  TfrxXMLItem* FPagesItem = nullptr;
  std::vector<std::unique_ptr<TfrxComponent>> FSourcePages;
  TfrxDictionary FDictionary;
  std::unique_ptr<TfrxPictureCache> FPictureCache;
  // Built pages by page index, the most recently built or used first.
  std::vector<std::pair<int, std::unique_ptr<TfrxComponent>>> FPageCache;
  // Source objects' texts as last read, by object; an entry is read again
  // when its object's text has changed since.
  struct TPreparedSource {
    QString Text;
    std::unique_ptr<TfrxPreparedComponent> Prepared;
  };
  std::unordered_map<const TfrxComponent*, TPreparedSource> FPreparedSources;
  qint64 FXMLSize = 0;
  // Pages so far in the current logical group.
  int FLogicalPageN = 0;
};
