#include "cli/report_json.h"

#include <QJsonArray>

#include "objects/memo_view.h"
#include "platform/exception.h"
#include "objects/picture_view.h"
#include "objects/view.h"
#include "storage/picture_cache.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"

namespace {

// Nesting that a JSON tree is made for: real pages nest a few levels, and a
// file nesting deeper is refused rather than exhausting the stack.
constexpr int kMaxDepth = 1000;

// The `text`, `page` and `top` of an outline or anchor item; a missing or
// unreadable number reads as 0.
QJsonObject PlaceJson(const TfrxXMLItem& Item) {
  return {{"text", Item.ReadProp("text")},
          {"page", Item.ReadProp("page").toInt()},
          {"top", Item.ReadProp("top").toInt()}};
}

void CheckDepth(int Depth) {
  if (Depth > kMaxDepth) throw Exception(QStringLiteral("The file nests more than %1 levels deep").arg(kMaxDepth));
}

QJsonArray OutlineJson(const TfrxXMLItem& Level, int Depth) {
  CheckDepth(Depth);
  QJsonArray items;
  for (int i = 0; i < Level.Count(); ++i) {
    const TfrxXMLItem& item = *Level.ChildAt(i);
    QJsonObject node = PlaceJson(item);
    node["children"] = OutlineJson(item, Depth + 1);
    items.append(node);
  }
  return items;
}

const TfrxXMLItem* Section(const TfrxPreviewPages& Pages, const char* Name) {
  const TfrxXMLItem* root = Pages.XMLDoc().Root();
  const int index = root->Find(QString::fromLatin1(Name));
  return index < 0 ? nullptr : root->ChildAt(index);
}

QJsonArray ListJson(const TfrxXMLItem* Section, QJsonObject (*Entry)(const TfrxXMLItem&)) {
  QJsonArray list;
  if (Section)
    for (int i = 0; i < Section->Count(); ++i) list.append(Entry(*Section->ChildAt(i)));
  return list;
}

QJsonObject LogicalNumberJson(const TfrxXMLItem& Item) {
  return {{"n", Item.ReadProp("n").toInt()}, {"t", Item.ReadProp("t").toInt()}};
}

void AddViewFields(const TfrxView& View, QJsonObject& Node) {
  Node["color"] = qint64(View.Color());
  Node["frameTyp"] = View.Frame().Typ;
  Node["url"] = View.URL;
}

QJsonObject ObjectJson(const TfrxComponent& Page, int Depth) {
  CheckDepth(Depth);
  QJsonObject node{{"class", Page.ClassName()},   {"name", Page.Name()},
                   {"left", Page.Left()},         {"top", Page.Top()},
                   {"width", Page.Width()},       {"height", Page.Height()}};
  if (Page.IsTextObject()) {
    const TFont& font = Page.Font();
    node["text"] = Page.MemoText();
    node["font"] = QJsonObject{{"name", font.Name}, {"size", font.Size()}, {"style", font.Style}, {"color", font.Color}};
  }
  if (auto* picture = dynamic_cast<const TfrxPictureView*>(&Page)) {
    node["imageIndex"] = picture->ImageIndex;
    const TGraphic* graphic = picture->Picture().Graphic();
    node["picture"] = graphic ? QJsonValue(QJsonObject{{"width", graphic->Width()}, {"height", graphic->Height()}})
                              : QJsonValue(QJsonValue::Null);
  }
  if (auto* view = dynamic_cast<const TfrxView*>(&Page)) AddViewFields(*view, node);
  QJsonArray children;
  for (int i = 0; i < Page.ObjectCount(); ++i) children.append(ObjectJson(*Page.Objects(i), Depth + 1));
  node["children"] = children;
  return node;
}

}  // namespace

QJsonObject ReportSummaryJson(const TfrxReport& Report) {
  TfrxPreviewPages& pages = Report.PreviewPages();
  QJsonArray sizes;
  for (int i = 0; i < pages.Count(); ++i) {
    const QSize size = pages.GetPageSize(i);
    sizes.append(QJsonArray{size.width(), size.height()});
  }
  const TfrxXMLItem* outline = Section(pages, "outline");
  return {
      {"pages", pages.Count()},
      {"pageSizes", sizes},
      {"report",
       QJsonObject{{"name", Report.ReportOptions.Name},
                   {"dotMatrix", Report.DotMatrixReport},
                   {"outlineVisible", Report.PreviewOptions.OutlineVisible},
                   {"outlineWidth", Report.PreviewOptions.OutlineWidth}}},
      {"sourcePages", pages.SourcePageCount()},
      {"dictionary", pages.Dictionary().Count()},
      {"pictures", pages.PictureCache().Count()},
      {"outline", outline ? OutlineJson(*outline, 0) : QJsonArray()},
      {"anchors", ListJson(Section(pages, "anchors"), PlaceJson)},
      {"logicalPageNumbers", ListJson(Section(pages, "logicalpagenumbers"), LogicalNumberJson)},
  };
}

QJsonObject PageJson(const TfrxComponent& Page) { return ObjectJson(Page, 0); }
