/*
 * Checks the model class registry and two pieces of page behaviour. After frxRegisterModelClasses,
 * each stored class name, looked up in lower case, must give a factory whose object reports that
 * exact name. The abstract TfrxView is found, but CreateByClass returns null for it. A dialog page
 * must keep binary PropData records byte for byte through an XML read and write, and a dialog
 * page's left offset must not enter a control's absolute position.
 */
#include "objects/model_classes.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "objects/report_page.h"
#include "objects/view.h"
#include "storage/property_records.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace {

TEST(ModelClasses, EveryClassCanBeCreatedByItsStoredName) {
  frxRegisterModelClasses();
  const char* names[] = {
      "TfrxReportTitle",  "TfrxReportSummary", "TfrxPageHeader",  "TfrxPageFooter",    "TfrxHeader",
      "TfrxFooter",       "TfrxMasterData",    "TfrxDetailData",  "TfrxSubdetailData", "TfrxDataBand4",
      "TfrxDataBand5",    "TfrxDataBand6",     "TfrxGroupHeader", "TfrxGroupFooter",   "TfrxChild",
      "TfrxColumnHeader", "TfrxColumnFooter",  "TfrxOverlay",     "TfrxNullBand",      "TfrxReportPage",
      "TfrxDialogPage",   "TfrxDataPage",      "TfrxPictureView", "TfrxSubreport",     "TfrxStyleItem",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const TClassInfo* info = TClassRegistry::FindClass(QString::fromLatin1(name).toLower());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->Create);
    EXPECT_EQ(info->Create()->ClassName(), QString::fromLatin1(name));
  }
  // Abstract bases are known through their subclasses but cannot be made.
  const TClassInfo* view = TClassRegistry::FindClass(u"TfrxView");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(TfrxComponent::CreateByClass(*view), nullptr);
}

TEST(ModelClasses, DialogPageCarriesItsCustomDataUnchanged) {
  QByteArray records;
  QBuffer buffer(&records);
  buffer.open(QIODevice::WriteOnly);
  TfrxPropertyRecordWriter writer(buffer);
  // The zero byte inside the Form record checks that binary content passes through unaltered; both
  // records are hex-encoded into one PropData attribute.
  writer.WriteBinaryProperty(u"Form", QByteArray("\x01\x02\x00\x03", 4));
  writer.WriteBinaryProperty(u"Other", QByteArray("xyz"));
  const QString attribute = QStringLiteral(" PropData=\"") + QString::fromLatin1(BytesToHex(records)) + u'"';

  TfrxDialogPage page;
  TfrxXMLSerializer().XMLToObj(attribute, &page);
  // endsWith requires the rewritten text to end with exactly the attribute that was read.
  EXPECT_TRUE(TfrxXMLSerializer().ObjToXML(&page).endsWith(attribute));
  EXPECT_TRUE(page.IsDialogPage());
  EXPECT_TRUE(page.IsPage());
}

TEST(ModelClasses, PositionsStopAtADialogPage) {
  TfrxDialogPage page;
  page.SetLeft(300);
  auto* control = page.Add(std::make_unique<TfrxView>());
  control->SetLeft(7);
  // The page sits 300 to the right, yet the control's AbsLeft is only its own 7.
  EXPECT_EQ(control->AbsLeft(), 7);
}

}  // namespace
