/*
 * Checks the main window TFVisor_Fp3: its captions, size, tabs and image buttons, names for screen
 * readers, the export filters it registers with their settings, and the open-dialog filters.
 * OpenReportFile and OpenDroppedFiles are driven through RecordingWindow, which records each
 * preview, message, URL and error as a text event instead of acting on it. Further tests cover
 * taking the file name from the start-up command line, the link labels, and that the program's
 * command-line export writes the same bytes as the window's export once the fields that vary
 * between runs are masked.
 */
#include "app/main_window.h"
#include "app/recording_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/command_line_file.h"
#include "app/image_button.h"
#include "app/link_label.h"
#include "export/core/export_filter.h"
#include "export/core/export_menu.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "export/formats/html/html_export.h"
#include "export/formats/mail/mail_export.h"
#include "export/formats/odf/odf_export.h"
#include "export/formats/rtf/rtf_export.h"
#include "export/formats/text/text_export.h"
#include "export/formats/xlsx/xls_export.h"
#include "export/formats/xml/xml_export.h"
#include "preview/qt_test_environment.h"
#include "run_program.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "unnamed_controls.h"

namespace {

// Registers the Qt environment for every test in this binary.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

const QString kInvoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
// The message shown for a signed report, compared character for character.
const QString kEncrypted = "Este informe está cifrado, por favor verifique y recupere el mismo para poder visualizarlo";

TEST(MainWindow, CaptionSizeTabsAndButtons) {
  TFVisor_Fp3 window;
  // VISOR_VERSION is a string macro joined to the literal at compile time.
  EXPECT_EQ(window.windowTitle(), "Quorvanta VF: Visor de Informes Folioforge (" VISOR_VERSION ")");
  EXPECT_EQ(window.windowIconText(), "Quorvanta VF: Visor de Informes Folioforge");
  EXPECT_EQ(window.size(), QSize(476, 414));
  QTabWidget* tabs = window.pcUso();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "&Principal");
  EXPECT_EQ(tabs->tabText(1), "Informe &Firmado");
  EXPECT_EQ(tabs->tabText(2), "&Configurar");
  EXPECT_EQ(tabs->currentIndex(), 0);

  const struct {
    const char* Name;
    const char* Caption;
    // Index into the button's image list; the icon must also be set.
    int Image;
  } buttons[] = {
      {"btAbrirFP3", "&Abrir informe preparado (.fp3 o .fp3f64)", 1},
      {"btVerificar", "&Verificar", 9},
      {"btVisInfVer", "Vis&ualizar", 2},
      {"btAsigExt", "Asociar &extensiones \"*.fp3\" y \"*.fp3f64\"", 2},
      {"btDelExt", "&Quitar asociación extensiones \"*.fp3\" y \"*.fp3f64\"", 5},
      {"btDesrDll", "&Desregistrar (no la borra) librería \"aeatfact.dll\"", 5},
      {"btClose", "&Salir", 0},
  };
  for (const auto& expected : buttons) {
    auto* button = window.findChild<TImageButton*>(expected.Name);
    ASSERT_NE(button, nullptr) << expected.Name;
    EXPECT_EQ(button->text(), QString::fromUtf8(expected.Caption)) << expected.Name;
    EXPECT_EQ(button->ImageIndex(), expected.Image) << expected.Name;
    EXPECT_FALSE(button->icon().isNull()) << expected.Name;
  }
  // Exact geometry, so moving either button fails here.
  EXPECT_EQ(window.findChild<TImageButton*>("btAbrirFP3")->geometry(), QRect(5, 90, 458, 45));
  EXPECT_EQ(window.findChild<TImageButton*>("btClose")->geometry(), QRect(360, 0, 107, 28));
}

TEST(MainWindow, EveryControlHasANameForScreenReaders) {
  TFVisor_Fp3 window;
  // Joining lists the unnamed controls in a failure; passing means an empty string.
  EXPECT_EQ(UnnamedControls(&window).join(", ").toStdString(), "");
}

TEST(MainWindow, OwnsTheExportFormatsInItsOrderWithItsSettings) {
  TFVisor_Fp3 window;
  QStringList formats;
  const TfrxExportFilterCollection& registry = ExportFilterRegistry();
  // The registry read here is the one the window constructed above filled.
  for (int i = 0; i < registry.Count(); ++i) formats << registry.Items(i).Filter->GetDescription();
  EXPECT_EQ(formats,
            (QStringList{"Archivo RTF", "Tabla Excel (OLE)", "Archivo HTML", "Tabla Excel (XML)", "Imagen BMP",
                         "Imagen JPEG", "Imagen TIFF", "E-mail", "Archivo CSV", "Archivo PDF", "Archivo de Texto",
                         "Imagen Gif", "", "Texto OpenOffice", "Hoja de Cálculo OpenOffice"}));
  auto* rtf = dynamic_cast<TfrxRTFExport*>(registry.Items(0).Filter);
  auto* xls = dynamic_cast<TfrxXLSExport*>(registry.Items(1).Filter);
  auto* html = dynamic_cast<TfrxHTMLExport*>(registry.Items(2).Filter);
  auto* xml = dynamic_cast<TfrxXMLExport*>(registry.Items(3).Filter);
  auto* mail = dynamic_cast<TfrxMailExport*>(registry.Items(7).Filter);
  auto* csv = dynamic_cast<TfrxCSVExport*>(registry.Items(8).Filter);
  auto* text = dynamic_cast<TfrxSimpleTextExport*>(registry.Items(10).Filter);
  // Index 12 is the entry with the empty description in the list above.
  auto* dotMatrix = dynamic_cast<TfrxDotMatrixExport*>(registry.Items(12).Filter);
  auto* ods = dynamic_cast<TfrxODSExport*>(registry.Items(14).Filter);
  for (int i = 0; i < registry.Count(); ++i) {
    const TfrxCustomExportFilter& filter = *registry.Items(i).Filter;
    // Every filter caches to file, shows progress and does not ask before overwriting.
    EXPECT_TRUE(filter.UseFileCache && filter.ShowProgress && !filter.OverwritePrompt) << formats[i].toStdString();
  }
  ASSERT_TRUE(rtf && xls && html && xml && mail && csv && text && dotMatrix && ods);
  // ConfurmReading is the field's own spelling.
  EXPECT_TRUE(mail->ShowExportDialog && mail->UseIniFile && !mail->ConfurmReading);
  EXPECT_EQ(mail->SmtpPort, 25);
  EXPECT_EQ(mail->TimeOut, 60);
  // The dot-matrix filter prints dot-matrix reports; it is not in the menu.
  EXPECT_EQ(frxDotMatrixExport(), dotMatrix);
  EXPECT_EQ(dotMatrix->EscModel, 0);
  EXPECT_FALSE(dotMatrix->GraphicFrames || dotMatrix->SaveToFile);
  EXPECT_TRUE(dotMatrix->UseIniSettings);
  EXPECT_TRUE(rtf->ExportEMF && rtf->Wysiwyg);
  EXPECT_FALSE(rtf->SuppressPageHeadersFooters || rtf->AutoSize);
  EXPECT_EQ(rtf->HeaderFooterMode, hfText);
  EXPECT_EQ(rtf->Creator, "Folioforge (www.folioforge.example)");
  EXPECT_TRUE(xls->ExportEMF && xls->Background && xls->FastExport && xls->PageBreaks && xls->EmptyLines);
  EXPECT_FALSE(xls->AsText || xls->SuppressPageHeadersFooters);
  EXPECT_TRUE(ods->ExportEMF && ods->Background && ods->EmptyLines);
  EXPECT_EQ(ods->Creator, "Folioforge");
  EXPECT_TRUE(html->FixedWidth && html->EmptyLines);
  EXPECT_FALSE(html->Background || html->Centered || html->Print);
  EXPECT_TRUE(xml->Background && xml->EmptyLines && xml->ShowProgress);
  EXPECT_EQ(xml->Creator, "Folioforge");
  EXPECT_EQ(xml->Split, ssNotSplit);
  EXPECT_EQ(csv->Separator, ";");
  EXPECT_TRUE(csv->NoSysSymbols);
  EXPECT_FALSE(csv->ForcedQuotes || csv->OEMCodepage());
  EXPECT_FALSE(text->Frames || text->EmptyLines || text->OEMCodepage());
  EXPECT_TRUE(text->PageBreaks);
}

TEST(MainWindow, OpenDialogFiltersListReportsFirst) {
  const QList<TFileFilter> filters = OpenDialogFilters();
  EXPECT_EQ(QtNameFilters(filters),
            "Folioforge \"*.fp3\" y \"*.fp3f64\" (*.fp3 *.fp3f64);;Informe Folioforge 3 (*.fp3);;"
            "Informe Folioforge 3 firmado (*.fp3f64);;Todos (*.*)");
}

// --- OpenReportFile routing ----------------------------------------------------

TEST(OpenReportFile, PreparedReportIsLoadedAndShown) {
  RecordingWindow window;
  window.OpenReportFile(kInvoice);
  EXPECT_EQ(window.Events, QStringList{"preview 3"});
  // The prepared pages bring the report's name with them.
  EXPECT_EQ(window.frxReport1().ReportOptions.Name, "Factura 2026-0147");
}

TEST(OpenReportFile, MissingFileShowsThePagesAlreadyLoaded) {
  RecordingWindow window;
  window.OpenReportFile(kInvoice);
  // A missing file throws nothing; the pages already loaded are shown again.
  window.OpenReportFile("/nonexistent/informe.fp3");
  EXPECT_EQ(window.Events, (QStringList{"preview 3", "preview 3"}));
}

TEST(OpenReportFile, SignedReportGoesToTheVerificationTab) {
  RecordingWindow window;
  window.show();
  // The file need not exist: the extension alone routes it to verification.
  window.OpenReportFile("/datos/firmado.fp3f64");
  EXPECT_EQ(window.Events, QStringList{"message " + kEncrypted});
  EXPECT_EQ(window.fInfFirmado()->FileName(), "/datos/firmado.fp3f64");
  EXPECT_EQ(window.pcUso()->currentIndex(), 1);
  // The focus goes to the verification button only when the tab was not already current.
  EXPECT_EQ(window.focusWidget(), window.btVerificar());
}

TEST(OpenReportFile, SignedReportOnTheVerificationTabKeepsTheFocus) {
  RecordingWindow window;
  window.show();
  window.pcUso()->setCurrentIndex(1);
  window.fInfDestino()->setFocus();
  window.OpenReportFile("firmado.fp3f64");
  EXPECT_EQ(window.fInfFirmado()->FileName(), "firmado.fp3f64");
  EXPECT_NE(window.focusWidget(), window.btVerificar());
}

TEST(OpenReportFile, ExtensionComparisonCountsLetterCase) {
  const struct {
    const char* Name;
    bool Signed;
  } cases[] = {
      {"/tmp/x.FP3F64", false}, {"/tmp/x.fp3f64.fp3", false}, {"/tmp/dir.fp3f64/x", false}, {"/tmp/a.b.fp3f64", true}};
  for (const auto& c : cases) {
    RecordingWindow window;
    window.OpenReportFile(c.Name);
    ASSERT_EQ(window.Events.size(), 1) << c.Name;
    EXPECT_EQ(window.Events.front().startsWith("message"), c.Signed) << c.Name;
    EXPECT_EQ(window.Events.front().startsWith("preview"), !c.Signed) << c.Name;
  }
}

// A file named Name in Dir holding Content.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Content) {
  QFile file(Dir.filePath(Name));
  // A failed write is reported without stopping the test, and the path is still returned.
  if (!file.open(QIODevice::WriteOnly) || file.write(Content) != Content.size())
    ADD_FAILURE() << "cannot write " << Name.toStdString();
  return file.fileName();
}

TEST(OpenReportFile, DamagedFileFailsBeforeThePreview) {
  QTemporaryDir dir;
  RecordingWindow window;
  EXPECT_THROW(window.OpenReportFile(WriteFile(dir, "notas.txt", "esto no es un informe")), std::exception);
  // The error comes out before any event is recorded.
  EXPECT_TRUE(window.Events.isEmpty());
}

TEST(OpenReportFile, DroppedFilesOpenInOrderUntilOneFails) {
  QTemporaryDir dir;
  RecordingWindow window;
  // The third file is broken, so the fourth is never opened; that failure becomes an "error "
  // event instead of an exception.
  window.OpenDroppedFiles({kInvoice, "/datos/b.fp3f64", WriteFile(dir, "roto.fp3", "<?xml"), kInvoice});
  ASSERT_EQ(window.Events.size(), 3) << window.Events.join('|').toStdString();
  EXPECT_EQ(window.Events[0], "preview 3");
  EXPECT_EQ(window.Events[1], "message " + kEncrypted);
  EXPECT_TRUE(window.Events[2].startsWith("error ")) << window.Events[2].toStdString();
}

// --- the start-up command line ---------------------------------------------

TEST(CommandLine, FileNameOfTheLine) {
  // The program path holds a blank, so an unquoted line cannot be split on blanks.
  const QString program = "/opt/Visor FP3/visor-fp3";
  const struct {
    const char* Line;
    QStringList Arguments;
    const char* Expected;
  } cases[] = {
      {"\"/opt/Visor FP3/visor-fp3\"", {}, ""},
      // Quoted program and quoted file: the first argument.
      {"\"/opt/Visor FP3/visor-fp3\" \"/datos/mis informes/a.fp3\"",
       {"/datos/mis informes/a.fp3"},
       "/datos/mis informes/a.fp3"},
      // Unquoted program, unquoted name with blanks: the whole rest.
      {"/opt/Visor FP3/visor-fp3 /datos/mis informes/a.fp3",
       {"/datos/mis", "informes/a.fp3"},
       "/datos/mis informes/a.fp3"},
      // The program path is removed whatever its letter case.
      {"/OPT/visor fp3/VISOR-FP3 a.fp3", {"a.fp3"}, "a.fp3"},
      // Two unquoted names stay one name.
      {"/opt/Visor FP3/visor-fp3 a.fp3 b.fp3", {"a.fp3", "b.fp3"}, "a.fp3 b.fp3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandLineFileName(c.Line, program, c.Arguments), QString::fromUtf8(c.Expected)) << c.Line;
}

TEST(CommandLine, ArgumentsOfAShellGiveTheirFile) {
  const QString program = "/usr/bin/visor-fp3";
  for (const QString& file : {QString("/datos/a.fp3"), QString("/datos/mis informes/a.fp3")}) {
    const QStringList arguments{file};
    // The file name must survive joining into a line and taking back apart, blanks included.
    EXPECT_EQ(CommandLineFileName(JoinCommandLine(program, arguments), program, arguments), file);
  }
}

// --- links -------------------------------------------------------------------

TEST(MainWindow, LinksOpenTheirAddressesAndReportFailures) {
  const struct {
    const char* Label;
    QString Url;
    QString Failure;
  } cases[] = {
      {"imLogoQuorvanta", QString(kMakerWebAddress) + "/?s=vf",
       QString("Error al mostrar: \"") + kMakerWebAddress + "/?s=vf\""},
      {"Label34", QString(kMakerWebAddress) + "/?s=vf",
       QString("Error al mostrar: \"") + kMakerWebAddress + "/?s=vf\""},
      {"lEmail", QString("mailto:") + kMakerEmailAddress,
       QString("Error al enviar email a: \"mailto:") + kMakerEmailAddress + "\""},
  };
  for (const auto& c : cases) {
    for (const bool opens : {true, false}) {
      RecordingWindow window;
      // Decides whether RecordingWindow's simulated opening of the address succeeds.
      window.UrlOpens = opens;
      auto* label = window.findChild<TLinkLabel*>(c.Label);
      ASSERT_NE(label, nullptr) << c.Label;
      // The signal is emitted directly, with no mouse click.
      emit label->clicked();
      QStringList expected{"url " + c.Url};
      // A failed opening adds one message after the URL event.
      if (!opens) expected << "message " + c.Failure;
      EXPECT_EQ(window.Events, expected) << c.Label;
    }
  }
}

// The bytes of an export with what changes from run to run masked: PDF
// dates and document IDs, the XML spreadsheet's creation time.
QByteArray Comparable(QByteArray Bytes) {
  // Matches PDF CreationDate and ModDate entries, the PDF /ID pair and the XML spreadsheet's
  // Created element.
  static const QRegularExpression kVarying(QStringLiteral(
      R"(/(CreationDate|ModDate) \([^)]*\)|/ID \[<[0-9A-Fa-f]*><[0-9A-Fa-f]*>\]|<Created>[^<]*</Created>)"));
  // Latin-1 maps each byte to one character and back, so every byte outside a match comes out
  // unchanged.
  return QString::fromLatin1(Bytes).replace(kVarying, QStringLiteral("*")).toLatin1();
}

TEST(MainWindow, CommandLineExportsWhatTheWindowExports) {
  // The filters looked up below exist once the window is made.
  TFVisor_Fp3 window;
  QTemporaryDir dir;
  const QString invoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
  for (const char* format : {"pdf", "xml", "csv", "txt"}) {
    SCOPED_TRACE(format);
    TfrxCustomExportFilter* filter = nullptr;
    // Finds the filter by short name; if several had it, the last would win.
    for (int i = 0; i < ExportFilterRegistry().Count(); ++i)
      if (ExportFilterRegistry().Items(i).Filter->ShortName() == format)
        filter = ExportFilterRegistry().Items(i).Filter;
    ASSERT_NE(filter, nullptr);
    // The window's export with the dialog's default choices.
    TfrxReport report;
    report.PreviewPages().LoadFromFile(invoice, true);
    SetReportFileName(report, invoice);
    // No dialog: the export runs with the filter's current settings.
    filter->ShowDialog = false;
    filter->FileName = dir.filePath(QStringLiteral("window.") + format);
    ASSERT_TRUE(Export(report, filter));
    const QString cliFile = dir.filePath(QStringLiteral("cli.") + format);
    // Runs the built program as a separate process with its export command on the same invoice.
    const TRun run = RunProgram(VISOR_PROGRAM, {"export", format, invoice, "-o", cliFile});
    ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
    QFile windowOut(filter->FileName), cliOut(cliFile);
    ASSERT_TRUE(windowOut.open(QIODevice::ReadOnly) && cliOut.open(QIODevice::ReadOnly));
    // Equal after masking means both ways produced the same output.
    EXPECT_EQ(Comparable(windowOut.readAll()), Comparable(cliOut.readAll()));
  }
}

}  // namespace
