#include "export/formats/dotmatrix/dot_matrix_export.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "export/core/export_ui.h"
#include "export/formats/dotmatrix/dmp_printers.h"
#include "export/table_report.h"
#include "objects/class_registration.h"
#include "objects/dot_matrix.h"
#include "platform/canvas_test_fonts.h"
#include "platform/exception.h"
#include "print/print_job.h"
#include "print/print_test_support.h"
#include "run_program.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "test_printers.h"

namespace {

// Escape sequences of the Epson set, as the tests expect them.
const QByteArray kBoldOn =
                     "\x1B"
                     "E",
                 kBoldOff =
                     "\x1B"
                     "F";

// A prepared dot-matrix report of one page (or several copies of it) whose
// objects are placed by cells; the page has no margins, so an object's
// cells are its place in the printout.
struct TDotMatrixReport {
  TfrxReport Report;
  TfrxPreviewPages& Pages = Report.PreviewPages();
  TfrxDMPPage Page;

  TDotMatrixReport() {
    EnsureFontDatabase();
    frxRegisterClasses();
    Report.DotMatrixReport = true;
    Page.SetName(QStringLiteral("Page1"));
    Page.SetDefaults();
    Page.LeftMargin = Page.RightMargin = Page.TopMargin = Page.BottomMargin = 0;
  }

  // A memo of Columns x Rows cells at (Column, Row), its lines cut to its
  // width rather than wrapped, so that the text is exactly what is given.
  TfrxDMPMemoView& Memo(int Column, int Row, int Columns, int Rows, const QString& Text) {
    auto memo = std::make_unique<TfrxDMPMemoView>();
    memo->SetName(QStringLiteral("Memo%1").arg(Page.ObjectCount() + 1));
    memo->SetBounds(Column * fr1CharX, Row * fr1CharY, Columns * fr1CharX, Rows * fr1CharY);
    memo->WordWrap = false;
    memo->TruncOutboundText = true;
    memo->SetText(Text);
    return static_cast<TfrxDMPMemoView&>(*Page.Add(std::move(memo)));
  }
  template <class T>
  T& Add(const QString& Name) {
    auto object = std::make_unique<T>();
    object->SetName(Name);
    return static_cast<T&>(*Page.Add(std::move(object)));
  }

  // Prepares PageCount pages of the page as it is now.
  void Prepare(int PageCount = 1) {
    Pages.Initialize();
    Pages.Engine.Running = true;
    Pages.AddSourcePage(&Page);
    for (int i = 0; i < PageCount; ++i) {
      Pages.AddPage(&Page);
      for (int c = 0; c < Page.ObjectCount(); ++c) Pages.AddObject(Page.Objects(c));
    }
    Pages.Finish();
    Pages.Engine.Running = false;
  }

  // The printout through a filter set up by Setup (the "None" set, no
  // dialog, into memory).
  QByteArray Print(const std::function<void(TfrxDotMatrixExport&)>& Setup = {}) {
    if (Pages.Count() == 0) Prepare();
    TfrxDotMatrixExport filter;
    filter.EscModel = 0;
    if (Setup) Setup(filter);
    return ExportToBytes(Pages, filter);
  }
};

// The printout of one page with the "None" set: its rows, each ended by
// CR LF, and the form feed.
QByteArray Rows(const QList<QByteArray>& Lines) {
  QByteArray bytes;
  for (const QByteArray& line : Lines) bytes += line + "\r\n";
  return bytes + "\x0C";
}

class DotMatrixExportTest : public ::testing::Test {
 protected:
  void TearDown() override { frxSetExportUserInterface(nullptr); }
};

// --- the printer command table ---

TEST_F(DotMatrixExportTest, CommandNotations) {
  struct Case {
    const char* Text;
    QByteArray Bytes;
  };
  const Case cases[] = {
      {"1B40", QByteArray("\x1B\x40")},
      {"1b2d01", QByteArray("\x1B\x2D\x01", 3)},
      {"1B4", QByteArray("\x1B")},  // the unpaired digit is ignored
      {"", QByteArray()},
      {"#27#83#01", QByteArray("\x1B\x53\x01", 3)},
      {"#0", QByteArray(1, '\0')},
      {"#255", QByteArray("\xFF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(frxDMPCommandBytes(QString::fromLatin1(c.Text)), c.Bytes);
  }
  for (const char* bad : {"1G", "+1", " 1", "#27#", "#27#x", "#256", "#-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(frxDMPCommandBytes(QString::fromLatin1(bad)), EConvertError);
  }
}

TEST_F(DotMatrixExportTest, BuiltInCommandSets) {
  const TfrxDMPrinters printers;
  ASSERT_EQ(printers.Count(), 4);
  const TfrxDMPrinter &none = printers.Items(0), &epson = printers.Items(1), &hp = printers.Items(2),
                      &ibm = printers.Items(3);
  EXPECT_EQ(none.Name, "None");
  EXPECT_EQ(none.FormFeed, "\x0C");
  EXPECT_EQ(none.StyleOn(511), "");
  EXPECT_EQ(epson.Name, "Epson Generic");
  EXPECT_EQ(epson.FormFeed, "\x0C");  // inherited
  EXPECT_EQ(epson.Reset, "\x1B@");
  // In the order bold, italic, underline, superscript, subscript,
  // condensed, wide, 12 cpi, 15 cpi, whatever the order of the bits.
  EXPECT_EQ(epson.StyleOn(fsxCondensed | fsxBold | fsxUnderline), QByteArray("\x1B"
                                                                             "E"
                                                                             "\x1B-\x01"
                                                                             "\x0F"));
  EXPECT_EQ(epson.StyleOff(fsxSuperScript | fsx15cpi), QByteArray("\x1BT\x1BP"));
  EXPECT_EQ(hp.Name, "HP Generic");
  EXPECT_EQ(hp.Landscape, "\x1B&l1O");
  EXPECT_EQ(hp.Portrait, "\x1B&l0O");
  EXPECT_EQ(hp.cpi15On, "");
  EXPECT_EQ(ibm.Name, "IBM Generic");
  EXPECT_EQ(ibm.Reset, "");             // emptied
  EXPECT_EQ(ibm.BoldOn, epson.BoldOn);  // inherited from Epson
  EXPECT_EQ(ibm.cpi12On, "\x1B:");      // its own
  EXPECT_EQ(ibm.cpi12Off, "\x12");
}

TEST_F(DotMatrixExportTest, TableFileReplacesTheBuiltInSets) {
  QTemporaryDir dir;
  const QString file = dir.filePath("printers.xml");
  auto write = [&](const QByteArray& Xml) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Xml);
  };
  TfrxDMPrinters printers;
  QStringList errors;
  frxSetExportUserInterface(std::make_unique<TRecordingUserInterface>(errors));

  printers.LoadWithFile(dir.filePath("absent.xml"));
  EXPECT_EQ(printers.Count(), 4);

  write(R"(<?xml version="1.0" encoding="utf-8"?>
<printers>
<printer id="0" Name="Oki" Reset="1B40" BoldOn="#27#71"/>
</printers>
)");
  printers.LoadWithFile(file);
  ASSERT_EQ(printers.Count(), 1);
  EXPECT_EQ(printers.Items(0).Name, "Oki");
  EXPECT_EQ(printers.Items(0).BoldOn, "\x1BG");
  EXPECT_EQ(printers.Items(0).FormFeed, "");

  // A bad value ends the reading: the sets before it stay.
  write(R"(<?xml version="1.0" encoding="utf-8"?>
<printers>
<printer Name="A" FormFeed="0C"/>
<printer Name="B" Inherit="0" BoldOn="1X"/>
</printers>
)");
  printers.LoadWithFile(file);
  ASSERT_EQ(printers.Count(), 1);
  EXPECT_EQ(printers.Items(0).Name, "A");
  EXPECT_EQ(errors, QStringList({"Error in file printers.xml"}));

  // Nothing readable: nothing could be printed with an empty list.
  write("<printers><printer Name=");
  printers.LoadWithFile(file);
  EXPECT_EQ(printers.Count(), 4);
  EXPECT_EQ(errors.size(), 2);
}

// --- the printout ---

// Frame characters of each frame set around a framed memo of 10 x 1 cells
// at cell (5, 3): corners at columns 4 and 15 of rows 2 and 4.
TEST_F(DotMatrixExportTest, FramesAroundAMemo) {
  struct Case {
    const char* Name;
    std::function<void(TfrxDotMatrixExport&)> Setup;
    QList<QByteArray> Lines;
  };
  const Case cases[] = {
      {"plain", {}, {"", "", "    +----------+", "    |Total     |", "    +----------+"}},
      {"graphic",
       [](auto& f) { f.GraphicFrames = true; },
       {"", "", "    \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "    \xB3Total     \xB3",
        "    \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
      {"custom over graphic",
       [](auto& f) { f.GraphicFrames = true, f.CustomFrameSet = "abcdefghijklmno"; },
       {"", "", "    fjjjjjjjjjjl", "    eTotal     e", "    cjjjjjjjjjji"}},
      {"custom set of the wrong length is not used",
       [](auto& f) { f.CustomFrameSet = "abcdefghijklmn"; },
       {"", "", "    +----------+", "    |Total     |", "    +----------+"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDotMatrixReport report;
    report.Memo(5, 3, 10, 1, "Total").Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    EXPECT_EQ(report.Print(c.Setup), Rows(c.Lines));
  }
}

// Adjacent framed memos share their frame lines, as tees.
TEST_F(DotMatrixExportTest, AdjacentFramesJoin) {
  TDotMatrixReport report;
  const int all = ftLeft | ftRight | ftTop | ftBottom;
  report.Memo(1, 1, 3, 1, "ab").Frame().Typ = all;
  report.Memo(5, 1, 2, 1, "cd").Frame().Typ = all;
  report.Memo(1, 3, 3, 1, "ef").Frame().Typ = all;
  EXPECT_EQ(report.Print(), Rows({"+---+--+", "|ab |cd|", "+---+--+", "|ef |", "+---+"}));
}

TEST_F(DotMatrixExportTest, StylesSwitchWhereTheyChange) {
  TDotMatrixReport report;
  report.Memo(0, 0, 2, 1, "AB").SetFontStyle(fsxBold);
  report.Memo(2, 0, 2, 1, "CD");
  report.Memo(0, 1, 2, 1, "CD");
  report.Memo(2, 1, 2, 1, "AB").SetFontStyle(fsxBold);
  const QByteArray printout = report.Print([](auto& f) { f.EscModel = 1; });
  EXPECT_EQ(printout, "\x1B@" + kBoldOn + "AB" + kBoldOff + "CD\r\n" +  //
                          "CD" + kBoldOn + "AB" + kBoldOff + "\r\n\x0C");
}

// The page's style is in effect from the first row on; every row ends by
// switching its last style off, and the next starts by switching it on.
TEST_F(DotMatrixExportTest, EveryRowSwitchesItsStylesOnAndOff) {
  TDotMatrixReport report;
  report.Page.SetFontStyle(fsxCondensed);
  report.Memo(0, 0, 1, 1, "x");
  report.Memo(3, 2, 2, 1, "yz").SetFontStyle(fsxItalic | fsxWide);
  const QByteArray on = "\x0F", off = "\x12";
  const QByteArray italicWideOn =
      "\x1B"
      "4"
      "\x1BW\x01";
  const QByteArray italicWideOff(
      "\x1B"
      "5"
      "\x1BW\x00",
      5);
  const QByteArray expected = "\x1B@" + on + "x" + off + "\r\n" + on + off + "\r\n" + on + "   " + off + italicWideOn +
                              "yz" + italicWideOff + on + off + "\r\n\x0C";
  EXPECT_EQ(report.Print([](auto& f) { f.EscModel = 1; }), expected);
}

TEST_F(DotMatrixExportTest, TextAlignsInItsCells) {
  struct Case {
    const char* Name;
    TfrxHAlign HAlign;
    TfrxVAlign VAlign;
    QList<QByteArray> Lines;
  };
  const Case cases[] = {
      {"left, top", TfrxHAlign::haLeft, TfrxVAlign::vaTop, {"  abc", "", ""}},
      {"right", TfrxHAlign::haRight, TfrxVAlign::vaTop, {"       abc", "", ""}},
      {"centre: (8 div 2) - (3 div 2) blanks", TfrxHAlign::haCenter, TfrxVAlign::vaTop, {"     abc", "", ""}},
      {"bottom", TfrxHAlign::haLeft, TfrxVAlign::vaBottom, {"", "", "  abc"}},
      {"middle", TfrxHAlign::haLeft, TfrxVAlign::vaCenter, {"", "  abc", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDotMatrixReport report;
    TfrxDMPMemoView& memo = report.Memo(2, 0, 8, 3, "abc");
    memo.HAlign = c.HAlign;
    memo.VAlign = c.VAlign;
    EXPECT_EQ(report.Print(), Rows(c.Lines));
  }
}

TEST_F(DotMatrixExportTest, LongTextIsCutOrWrapped) {
  {
    SCOPED_TRACE("cut to the cells, lines below them dropped");
    TDotMatrixReport report;
    report.Memo(1, 0, 4, 2, "abcdefg\r\nhi\r\njk");
    report.Memo(0, 2, 1, 1, "|");
    EXPECT_EQ(report.Print(), Rows({" abcd", " hi", "|"}));
  }
  {
    SCOPED_TRACE("wrapped at blanks as the preview wraps it");
    TDotMatrixReport report;
    TfrxDMPMemoView& memo = report.Memo(0, 0, 9, 3, "uno dos tres cuatro");
    memo.WordWrap = true;
    EXPECT_EQ(report.Print(), Rows({"uno dos", "tres", "cuatro"}));
  }
}

TEST_F(DotMatrixExportTest, TextInTheChosenCodePage) {
  const QString text = QStringLiteral("Año\u00A0€");
  TDotMatrixReport report;
  report.Memo(0, 0, 5, 1, text);
  // Code page 850 has no euro sign.
  EXPECT_EQ(report.Print(), Rows({"A\xA4o ?"}));
  EXPECT_EQ(report.Print([](auto& f) { f.OEMConvert = false; }), Rows({"A\xF1o\xA0\x80"}));
}

TEST_F(DotMatrixExportTest, TranslationSeesEveryLineAndCommand) {
  TDotMatrixReport report;
  report.Memo(0, 0, 3, 1, "abc");
  report.Add<TfrxDMPCommand>("Command1").Command = "#27#64";
  QList<QByteArray> seen;
  const QByteArray printout = report.Print([&](TfrxDotMatrixExport& f) {
    f.OnTranslate = [&](TfrxDotMatrixExport&, QByteArray& Text) {
      seen << Text;
      Text = Text.toUpper();
    };
  });
  EXPECT_EQ(seen, QList<QByteArray>({"abc", "\x1B@"}));
  // The command is written over the text, as it lies over it.
  EXPECT_EQ(printout, Rows({"\x1B@C"}));
}

TEST_F(DotMatrixExportTest, CommandsAndLinesOnTheGrid) {
  TDotMatrixReport report;
  auto& command = report.Add<TfrxDMPCommand>("Command1");
  command.SetBounds(3 * fr1CharX, 1 * fr1CharY, fr1CharX, fr1CharY);
  command.Command = "1B7801";
  // A horizontal line through the middle of row 3, five cells long from
  // column 2; a vertical one through column 9 over rows 0 to 2.
  auto& across = report.Add<TfrxDMPLineView>("Line1");
  across.SetBounds(2 * fr1CharX, 3 * fr1CharY, 5 * fr1CharX, 0);
  auto& down = report.Add<TfrxDMPLineView>("Line2");
  down.SetBounds(9 * fr1CharX, 0, 0, 2 * fr1CharY);
  // A command on a row of its own is printed too.
  auto& reset = report.Add<TfrxDMPCommand>("Command2");
  reset.SetBounds(0, 5 * fr1CharY, fr1CharX, fr1CharY);
  reset.Command = "1B40";
  // A line's ends are blank: they only lead into the next cell.
  EXPECT_EQ(report.Print(), Rows({"", "   \x1Bx\x01   |", "", "   ----", "", "\x1B@"}));
}

// Where a horizontal line starts and how long it runs depend on its
// alignment. The line is handed to the filter as it is: a prepared page
// would first move an aligned line to its band's edges.
TEST_F(DotMatrixExportTest, AlignmentOfAHorizontalLine) {
  struct Case {
    TfrxAlign Align;
    QByteArray Row;
  };
  const Case cases[] = {
      {TfrxAlign::baNone, "   ----"},    // from column 2, 6 cells
      {TfrxAlign::baLeft, "  ----"},     // from column 1, 6 cells
      {TfrxAlign::baRight, "   -----"},  // from column 2, 7 cells
      {TfrxAlign::baWidth, "  ------"},  // from column 1, 8 cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Align));
    TDotMatrixReport report;
    auto& line = report.Add<TfrxDMPLineView>("Line1");
    line.SetBounds(2 * fr1CharX, 0, 5 * fr1CharX, 0);
    line.Align = c.Align;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TfrxDotMatrixExport filter;
    filter.Stream = &out;
    ASSERT_TRUE(filter.Start());
    filter.StartPage(report.Page, 0);
    filter.ExportObject(line);
    filter.FinishPage(report.Page, 0);
    filter.Finish();
    EXPECT_EQ(out.data(), Rows({c.Row}));
  }
}

// A page of 80 x 66 cells has buffers of 81 x 67 cells: what lies beyond
// them is dropped, and only the rows down to the lowest object are written.
TEST_F(DotMatrixExportTest, PageBuffersAreOneCellLargerThanThePage) {
  TDotMatrixReport report;
  report.Page.SetPaperWidth(768 / fr01cm);
  report.Page.SetPaperHeight(1122 / fr01cm);
  ASSERT_EQ(report.Page.Width(), 768);
  ASSERT_EQ(report.Page.Height(), 1122);
  report.Memo(79, 66, 3, 1, "XYZ");
  report.Memo(2, 70, 3, 1, "out");
  report.Memo(-2, 65, 3, 1, "neg");
  QList<QByteArray> lines(67);
  lines[66] = QByteArray(79, ' ') + "XY";
  EXPECT_EQ(report.Print(), Rows(lines));
}

TEST_F(DotMatrixExportTest, StartOfThePrintoutAndPageEnds) {
  TDotMatrixReport report;
  report.Report.ReportOptions.InitString = "R";
  report.Memo(0, 0, 1, 1, "x");
  report.Page.SetOrientation(TPrinterOrientation::poLandscape);
  report.Prepare(2);
  struct Case {
    const char* Name;
    int EscModel;
    bool PageBreaks;
    QByteArray Expected;
  };
  const Case cases[] = {
      {"none", 0, true, "INITRx\r\n\x0Cx\r\n\x0C"},
      {"none without page breaks", 0, false, "INITRx\r\nx\r\n"},
      {"HP: reset once, landscape on each page", 2, true,
       "\x1B"
       "EINITR\x1B&l1Ox\r\n\x0C\x1B&l1Ox\r\n\x0C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(report.Print([&](auto& f) {
      f.EscModel = c.EscModel;
      f.PageBreaks = c.PageBreaks;
      f.InitString = "INIT";
    }),
              c.Expected);
  }
}

TEST_F(DotMatrixExportTest, FileIsReplacedOnlyByAWholePrintout) {
  QTemporaryDir dir;
  const QString out = dir.filePath("albaran.prn");
  TDotMatrixReport report;
  report.Memo(0, 0, 2, 1, "ok");
  report.Prepare();
  TfrxDotMatrixExport filter;
  filter.ShowDialog = false;
  filter.ShowProgress = false;
  filter.SaveToFile = true;
  filter.FileName = out;
  ASSERT_TRUE(Export(report.Pages, &filter));
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "ok\r\n\x0C");
  written.close();

  // A command that is not one fails the printout: the old file stays.
  report.Pages.Clear();
  report.Add<TfrxDMPCommand>("Bad").Command = "ZZ";
  report.Prepare();
  report.Report.EngineOptions.NewSilentMode = simSilent;
  EXPECT_FALSE(Export(report.Pages, &filter));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "ok\r\n\x0C");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"albaran.prn"}));
}

// A printout line: texts placed at their columns, blanks between them.
QByteArray Placed(std::initializer_list<std::pair<int, QByteArray>> Texts) {
  QByteArray line;
  for (const auto& [column, text] : Texts) {
    line += QByteArray(qMax(0, column - int(line.size())), ' ');
    line += text;
  }
  return line;
}

// The example delivery note printed by the command line with the Epson set:
// each text at its line and column (the page's margin is one cell), the
// styles switched on and off around them, texts in code page 850.
TEST_F(DotMatrixExportTest, ExampleReportOnTheCommandLine) {
  QTemporaryDir dir;
  const QString out = dir.filePath("albaran.prn");
  const TRun run =
      RunProgram(VISOR_PROGRAM, {"export", "prn", VISOR_EXAMPLES "/dot-matrix.fp3", "-o", out, "--set", "EscModel=1"});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  EXPECT_EQ(run.Out, "");
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray printout = file.readAll();
  ASSERT_TRUE(printout.startsWith("\x1B@")) << "the printer's reset first";
  ASSERT_TRUE(printout.endsWith("\r\n\x0C")) << "a form feed after the page";
  const QList<QByteArray> lines = printout.mid(2, printout.size() - 4).split('\n');
  ASSERT_EQ(lines.size(), 39) << "rows down to the note under the table";
  auto line = [&](int Row) { return lines[Row].chopped(1); };  // without its CR

  const QByteArray underlineOn("\x1B-\x01"), underlineOff("\x1B-\x00", 3);
  const QByteArray titleOn =
                       "\x1B"
                       "E\x1BW\x01",
                   titleOff(
                       "\x1B"
                       "F\x1BW\x00",
                       5);
  EXPECT_EQ(line(0), "");
  EXPECT_EQ(line(1), Placed({{1, "\x1Bx\x01"}})) << "the letter-quality command";
  // Bold and wide over the title's 40 cells.
  EXPECT_EQ(line(2),
            Placed({{2, titleOn + "ALBAR\xB5N DE ENTREGA N\xA7 8812"}, {28 + 5, QByteArray(14, ' ') + titleOff}}));
  EXPECT_EQ(line(3), "");
  // Three framed headings side by side share their frame lines; the frames
  // are in the headings' underlined style.
  const QByteArray rule = "+" + QByteArray(12, '-') + "+" + QByteArray(40, '-') + "+" + QByteArray(8, '-') + "+";
  EXPECT_EQ(line(4), Placed({{1, underlineOn + rule + underlineOff}}));
  EXPECT_EQ(line(5), Placed({{1, underlineOn + "|"},
                             {2 + 3,
                              "   C\xA2"
                              "digo   |"},
                             {15 + 3, QByteArray(15, ' ') + "Descripci\xA2n" + QByteArray(14, ' ') + "|"},
                             {56 + 3, "Cantidad|" + underlineOff}}));
  EXPECT_EQ(line(6), line(4));
  // Code, description and the quantity aligned right in its 8 cells.
  EXPECT_EQ(line(7), Placed({{2, "ART-1000"}, {15, "Tornillo hexagonal M8"}, {63, "1"}}));
  EXPECT_EQ(line(13), Placed({{2, "ART-1042"}, {15, "Cable flexible 2,5 mm\xFD"}, {62, "23"}}));
  EXPECT_EQ(line(36), Placed({{2, "ART-1203"}, {15, "Rodamiento 6204"}, {62, "24"}}));
  // The line under the table: its end cells only lead into their neighbours.
  EXPECT_EQ(line(37), Placed({{2, QByteArray(62, '-')}}));
  EXPECT_EQ(line(38), Placed({{2,
                               "\x1B"
                               "4\x0FRecib\xA1 conforme: firma y sello del cliente" +
                                   QByteArray(18, ' ') +
                                   "\x1B"
                                   "5\x12"}}));
}

// Printing a dot-matrix report goes to the dot-matrix filter, which sends
// the printout as raw documents, one per copy, with InitString in front.
TEST_F(DotMatrixExportTest, PrintingSendsRawDocuments) {
  std::vector<std::unique_ptr<TfrxCustomPrinter>> list;
  list.push_back(std::make_unique<TRecordingPrinter>("Matricial"));
  list.push_back(std::make_unique<TRecordingPrinter>("Otra"));
  auto* printer = static_cast<TRecordingPrinter*>(list[0].get());
  frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(list), "Otra"));
  TDotMatrixReport report;
  report.Report.ReportOptions.Name = "Albarán";
  report.Memo(0, 0, 5, 1, "hola");
  report.Prepare(3);
  TfrxPrintOptions& options = report.Report.PrintOptions;
  options.Printer = "Matricial";
  options.ShowDialog = false;
  options.Copies = 2;
  options.PageNumbers = "2-3";
  TfrxDotMatrixExport filter;
  filter.ShowProgress = false;
  filter.EscModel = 1;
  filter.InitString = "I";
  // Printing finds the dot-matrix filter among those the window lists.
  ExportFilterRegistry().Register(&filter);

  int sheets = 0;
  EXPECT_TRUE(::Print(report.Pages, nullptr, &sheets));
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(printer->Log, QStringList({"BeginRAWDoc Albarán", "EndRAWDoc", "BeginRAWDoc Albarán", "EndRAWDoc"}));
  const QByteArray printout = "I\x1B@Ihola\r\n\x0Chola\r\n\x0C";
  EXPECT_EQ(printer->Raw, QList<QByteArray>({printout, printout}));
  frxSetPrinters(nullptr);
}

}  // namespace
