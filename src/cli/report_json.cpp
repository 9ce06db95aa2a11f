/*
 * Writes the JSON of the inspection commands through a TJsonWriter as it goes: either a summary of
 * a loaded report's preview pages, or a built page's tree of objects. Each entry point runs
 * CheckDepth over the tree it is about to recurse into before writing anything. As a result,
 * WriteOutline and WriteObject, which recurse once per level, never meet a tree deeper than
 * kMaxDepth. The outline, anchors and logical page numbers are read as named children of the
 * preview pages' XML root, and a missing one is written as an empty array.
 */
#include "cli/report_json.h"

#include <utility>
#include <vector>

#include "cli/json_writer.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/view.h"
#include "platform/exception.h"
#include "storage/picture_cache.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"

namespace {

// Nesting that a JSON tree is made for: real pages nest a few levels, and a
// file nesting deeper is refused rather than exhausting the stack.
constexpr int kMaxDepth = 1000;

// Refuses a tree deeper than kMaxDepth below Root, walking it without
// recursion so that the check itself is safe on any depth.
template <class Node, class CountOf, class ChildOf>
void CheckDepth(const Node& Root, CountOf Count, ChildOf Child) {
  // Each entry pairs a node with its depth, with the root at 0, so the first node refused is one
  // at depth 1001.
  std::vector<std::pair<const Node*, int>> stack{{&Root, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth) throw Exception(QStringLiteral("The file nests more than %1 levels deep").arg(kMaxDepth));
    // Children are pushed in any order because only their depth matters; every node is still
    // visited once.
    for (int i = 0; i < Count(*node); ++i) stack.emplace_back(Child(*node, i), depth + 1);
  }
}

// The `text`, `page` and `top` of an outline or anchor item; a missing or
// unreadable number reads as 0.
void WritePlaceFields(TJsonWriter& Json, const TfrxXMLItem& Item) {
  Json.Key("text").Value(Item.ReadProp("text"));
  // toInt yields 0 for text that is no whole number: "12a" or a missing property both read as page
  // 0.
  Json.Key("page").Value(Item.ReadProp("page").toInt());
  Json.Key("top").Value(Item.ReadProp("top").toInt());
}

void WritePlace(TJsonWriter& Json, const TfrxXMLItem& Item) {
  Json.BeginObject();
  WritePlaceFields(Json, Item);
  Json.EndObject();
}

// Each outline item becomes an object whose children array holds its own child items, one
// recursion per level. A leaf gets an empty children array.
void WriteOutline(TJsonWriter& Json, const TfrxXMLItem& Level) {
  Json.BeginArray();
  for (int i = 0; i < Level.Count(); ++i) {
    const TfrxXMLItem& item = *Level.ChildAt(i);
    Json.BeginObject();
    WritePlaceFields(Json, item);
    Json.Key("children");
    WriteOutline(Json, item);
    Json.EndObject();
  }
  Json.EndArray();
}

// Null when Find reports a negative index, that is, when the root has no child under Name.
const TfrxXMLItem* Section(const TfrxPreviewPages& Pages, const char* Name) {
  const TfrxXMLItem* root = Pages.XMLDoc().Root();
  const int index = root->Find(QString::fromLatin1(Name));
  return index < 0 ? nullptr : root->ChildAt(index);
}

// A null Section still writes an empty array, so the key before it is always followed by an array.
void WriteList(TJsonWriter& Json, const TfrxXMLItem* Section, void (*Entry)(TJsonWriter&, const TfrxXMLItem&)) {
  Json.BeginArray();
  if (Section)
    for (int i = 0; i < Section->Count(); ++i) Entry(Json, *Section->ChildAt(i));
  Json.EndArray();
}

void WriteLogicalNumber(TJsonWriter& Json, const TfrxXMLItem& Item) {
  Json.BeginObject();
  Json.Key("n").Value(Item.ReadProp("n").toInt());
  Json.Key("t").Value(Item.ReadProp("t").toInt());
  Json.EndObject();
}

// Every component gets its class, name, geometry and children. The text, picture and view fields
// are added only when the object is of that kind, so one object can carry several of these groups.
void WriteObject(TJsonWriter& Json, const TfrxComponent& Object) {
  Json.BeginObject();
  Json.Key("class").Value(Object.ClassName());
  Json.Key("name").Value(Object.Name());
  Json.Key("left").Value(Object.Left());
  Json.Key("top").Value(Object.Top());
  Json.Key("width").Value(Object.Width());
  Json.Key("height").Value(Object.Height());
  if (Object.IsTextObject()) {
    const TFont& font = Object.Font();
    Json.Key("text").Value(Object.MemoText());
    Json.Key("font").BeginObject();
    Json.Key("name").Value(font.Name);
    Json.Key("size").Value(font.Size());
    Json.Key("style").Value(font.Style);
    Json.Key("color").Value(font.Color);
    Json.EndObject();
  }
  if (auto* picture = dynamic_cast<const TfrxPictureView*>(&Object)) {
    Json.Key("imageIndex").Value(picture->ImageIndex);
    Json.Key("picture");
    // A view without a graphic writes "picture": null rather than leaving the key out.
    if (const TGraphic* graphic = picture->Picture().Graphic()) {
      Json.BeginObject();
      Json.Key("width").Value(graphic->Width());
      Json.Key("height").Value(graphic->Height());
      Json.EndObject();
    } else {
      Json.Null();
    }
  }
  if (auto* view = dynamic_cast<const TfrxView*>(&Object)) {
    Json.Key("color").Value(qint64(view->Color()));
    Json.Key("frameTyp").Value(view->Frame().Typ);
    Json.Key("url").Value(view->URL);
  }
  Json.Key("children").BeginArray();
  for (int i = 0; i < Object.ObjectCount(); ++i) WriteObject(Json, *Object.Objects(i));
  Json.EndArray();
  Json.EndObject();
}

}  // namespace

void WriteReportSummaryJson(TJsonWriter& Json, const TfrxReport& Report) {
  TfrxPreviewPages& pages = Report.PreviewPages();
  // The outline is checked before BeginObject, so a refused file leaves nothing half written.
  const TfrxXMLItem* outline = Section(pages, "outline");
  if (outline)
    CheckDepth(
        *outline, [](const TfrxXMLItem& Item) { return Item.Count(); },
        [](const TfrxXMLItem& Item, int Index) { return Item.ChildAt(Index); });
  Json.BeginObject();
  Json.Key("pages").Value(pages.Count());
  Json.Key("pageSizes").BeginArray();
  // One [width, height] pair per page, in page order, so pageSizes has as many entries as pages.
  for (int i = 0; i < pages.Count(); ++i) {
    const QSize size = pages.GetPageSize(i);
    Json.BeginArray();
    Json.Value(size.width());
    Json.Value(size.height());
    Json.EndArray();
  }
  Json.EndArray();
  Json.Key("report").BeginObject();
  Json.Key("name").Value(Report.ReportOptions.Name);
  Json.Key("dotMatrix").Value(Report.DotMatrixReport);
  Json.Key("outlineVisible").Value(Report.PreviewOptions.OutlineVisible);
  Json.Key("outlineWidth").Value(Report.PreviewOptions.OutlineWidth);
  Json.EndObject();
  Json.Key("sourcePages").Value(pages.SourcePageCount());
  Json.Key("dictionary").Value(pages.Dictionary().Count());
  Json.Key("pictures").Value(pages.PictureCache().Count());
  Json.Key("outline");
  if (outline) {
    WriteOutline(Json, *outline);
  } else {
    Json.BeginArray();
    Json.EndArray();
  }
  Json.Key("anchors");
  WriteList(Json, Section(pages, "anchors"), WritePlace);
  Json.Key("logicalPageNumbers");
  WriteList(Json, Section(pages, "logicalpagenumbers"), WriteLogicalNumber);
  Json.EndObject();
}

void WritePageJson(TJsonWriter& Json, const TfrxComponent& Page) {
  // The child lambda casts to const TfrxComponent* so that the pointers pushed on CheckDepth's
  // stack match the root's type.
  CheckDepth(
      Page, [](const TfrxComponent& Object) { return Object.ObjectCount(); },
      [](const TfrxComponent& Object, int Index) { return static_cast<const TfrxComponent*>(Object.Objects(Index)); });
  WriteObject(Json, Page);
}
