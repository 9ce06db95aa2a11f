/*
 * These tests check the OLE, chart, cross and database-cross views, whose custom data is carried
 * along unchanged. Each one is created from its registered class name and is flagged
 * csDefaultDiff. Its PropData attribute, a hex string of property records, must come back byte for
 * byte, both through attributes and through a page that is written and read again. ForeignRecords
 * builds that data with TfrxPropertyRecordWriter. The last test checks that every view class is
 * found by a lower-case name.
 */
#include "objects/stand_in_views.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "objects/bands.h"
#include "storage/property_records.h"
#include "view_test_support.h"

namespace {

using namespace view_test;

class StandInViewsTest : public ::testing::Test {
 protected:
  // RegisterClasses runs before each test, ahead of any FindClass or CreateByClass call.
  void SetUp() override { RegisterClasses(); }
};

const char* const StandInClasses[] = {"TfrxOLEView", "TfrxChartView", "TfrxCrossView", "TfrxDBCrossView"};

// Custom data as another program writes it: records of any names, some
// empty, with bytes of every value.
QByteArray ForeignRecords() {
  QByteArray everyByte;
  // The bytes run from 255 down to 0, so every value, including zero and the high bytes, must
  // survive hex encoding.
  for (int i = 0; i < 256; ++i) everyByte += char(255 - i);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TfrxPropertyRecordWriter writer(buffer);
  // The explicit length of 3 keeps the embedded zero byte, which a plain C-string constructor
  // would stop at.
  writer.WriteBinaryProperty(u"OLE", QByteArray("\x01\x00\x02", 3));
  writer.WriteBinaryProperty(u"Chart", everyByte);
  // An empty record has to be kept as well, not dropped.
  writer.WriteBinaryProperty(u"ChartElevation", QByteArray());
  writer.WriteBinaryProperty(u"SeriesData", QByteArray("<series/>"));
  // A non-ASCII record name checks that names are not limited to Latin-1.
  writer.WriteBinaryProperty(QString::fromUtf8("DatosÚnicos"), QByteArray("z"));
  return bytes;
}

TEST_F(StandInViewsTest, EveryKindIsCreatedFromItsClassName) {
  for (const char* name : StandInClasses) {
    SCOPED_TRACE(name);
    const TClassInfo* info = TClassRegistry::FindClass(QString::fromLatin1(name));
    ASSERT_NE(info, nullptr);
    const auto object = TfrxComponent::CreateByClass(*info);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ClassName(), name);
    EXPECT_NE(dynamic_cast<TfrxView*>(object.get()), nullptr);
    // Prepared pages keep them by their full attribute text, custom data included.
    EXPECT_NE(object->frComponentStyle & csDefaultDiff, 0);
  }
}

TEST_F(StandInViewsTest, CustomDataTravelsByteForByteInItsOrder) {
  const QString hex = QString::fromLatin1(BytesToHex(ForeignRecords()));
  const QString stored =
      R"( Left="8" Top="16" Width="200" Height="100" Color="65535" Frame.Typ="15" PropData=")" + hex + u'"';
  for (const char* name : StandInClasses) {
    SCOPED_TRACE(name);
    const auto object = TfrxComponent::CreateByClass(*TClassRegistry::FindClass(QString::fromLatin1(name)));
    // An empty result from ApplyAttributes means every attribute was accepted.
    EXPECT_TRUE(ApplyAttributes(*object, stored).isEmpty());
    EXPECT_EQ(Attributes(*object), stored);
  }
}

TEST_F(StandInViewsTest, CustomDataSurvivesAPageWrittenAndReadBack) {
  TfrxReportPage page;
  auto* band = page.Add(std::make_unique<TfrxMasterData>());
  band->SetName("Band1");
  auto* chart = band->Add(std::make_unique<TfrxChartView>());
  chart->SetName("Chart1");
  const QString data = R"( PropData=")" + QString::fromLatin1(BytesToHex(ForeignRecords())) + u'"';
  ApplyAttributes(*chart, data);
  auto* ole = band->Add(std::make_unique<TfrxOLEView>());
  ole->SetName("OLE1");

  const auto copy = ReadBack(page);
  TfrxComponent* readChart = copy->FindObject("Chart1");
  ASSERT_NE(readChart, nullptr);
  EXPECT_EQ(readChart->ClassName(), "TfrxChartView");
  // Only the end is compared, because the name and position attributes come before PropData.
  EXPECT_TRUE(Attributes(*readChart).endsWith(data));
  // An object given no custom data writes none.
  EXPECT_FALSE(Attributes(*copy->FindObject("OLE1")).contains("PropData"));
}

TEST_F(StandInViewsTest, ReadingARecordAgainReplacesItInPlace) {
  TfrxCrossView cross;
  // Reading A a second time replaces its value but keeps the position of its first reading, so the
  // records come out as A=3 and then B=2.
  cross.ReadProperty("A", "1");
  cross.ReadProperty("B", "2");
  cross.ReadProperty("A", "3");
  std::vector<std::pair<QString, QByteArray>> records;
  cross.DefineProperties(records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], std::make_pair(QString("A"), QByteArray("3")));
  EXPECT_EQ(records[1], std::make_pair(QString("B"), QByteArray("2")));
}

TEST(ViewClasses, EveryViewClassIsRegisteredByName) {
  // The registration is called directly here because this test has no fixture.
  frxRegisterViewClasses();
  for (const char* name :
       {"TfrxCustomMemoView", "TfrxMemoView", "TfrxSysMemoView", "TfrxCustomLineView", "TfrxLineView", "TfrxShapeView",
        "TfrxCheckBoxView", "TfrxGradientView", "TfrxBarCodeView", "TfrxRichView", "TfrxDMPPage", "TfrxDMPMemoView",
        "TfrxDMPLineView", "TfrxDMPCommand", "TfrxOLEView", "TfrxChartView", "TfrxCrossView", "TfrxDBCrossView"}) {
    SCOPED_TRACE(name);
    // Class names match without regard to letter case.
    const TClassInfo* info = TClassRegistry::FindClass(QString::fromLatin1(name).toLower());
    ASSERT_NE(info, nullptr);
    const auto object = TfrxComponent::CreateByClass(*info);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ClassName(), name);
  }
}

}  // namespace
