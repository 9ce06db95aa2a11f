/*
 * Holds the dot-matrix command sets. An XML table is parsed into TfrxDMPrinter items, and
 * frxDMPCommandBytes turns each attribute's text into bytes. A file beside the program can replace
 * the built-in table. StyleOn and StyleOff build a style set's sequences from a table that pairs
 * style bits with member pointers. frxDMPrinters keeps one list for the whole process, loaded on
 * its first call.
 */
#include "export/formats/dotmatrix/dmp_printers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "export/core/export_ui.h"
#include "objects/dot_matrix.h"
#include "platform/exception.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"

namespace {

// The table's attribute names and the fields they fill, in table order.
struct TCommandField {
  const char* Name;
  QByteArray TfrxDMPrinter::*Field;
};
// LoadFromXML reads only the attributes listed here, so a new command field in TfrxDMPrinter also
// needs an entry to be settable from the table.
constexpr TCommandField kCommandFields[] = {
    {"Reset", &TfrxDMPrinter::Reset},
    {"FormFeed", &TfrxDMPrinter::FormFeed},
    {"Landscape", &TfrxDMPrinter::Landscape},
    {"Portrait", &TfrxDMPrinter::Portrait},
    {"BoldOn", &TfrxDMPrinter::BoldOn},
    {"BoldOff", &TfrxDMPrinter::BoldOff},
    {"ItalicOn", &TfrxDMPrinter::ItalicOn},
    {"ItalicOff", &TfrxDMPrinter::ItalicOff},
    {"UnderlineOn", &TfrxDMPrinter::UnderlineOn},
    {"UnderlineOff", &TfrxDMPrinter::UnderlineOff},
    {"SuperscriptOn", &TfrxDMPrinter::SuperscriptOn},
    {"SuperscriptOff", &TfrxDMPrinter::SuperscriptOff},
    {"SubscriptOn", &TfrxDMPrinter::SubscriptOn},
    {"SubscriptOff", &TfrxDMPrinter::SubscriptOff},
    {"CondensedOn", &TfrxDMPrinter::CondensedOn},
    {"CondensedOff", &TfrxDMPrinter::CondensedOff},
    {"WideOn", &TfrxDMPrinter::WideOn},
    {"WideOff", &TfrxDMPrinter::WideOff},
    {"cpi12On", &TfrxDMPrinter::cpi12On},
    {"cpi12Off", &TfrxDMPrinter::cpi12Off},
    {"cpi15On", &TfrxDMPrinter::cpi15On},
    {"cpi15Off", &TfrxDMPrinter::cpi15Off},
};

// Each style of a FontStyle set with its two sequences, in the order the
// printer is told about them.
struct TStyleCommands {
  int Style;
  QByteArray TfrxDMPrinter::*On;
  QByteArray TfrxDMPrinter::*Off;
};
// This order fixes the byte order for both StyleOn and StyleOff, so the off sequences come in the
// same order as the on sequences, not reversed.
constexpr TStyleCommands kStyleCommands[] = {
    {fsxBold, &TfrxDMPrinter::BoldOn, &TfrxDMPrinter::BoldOff},
    {fsxItalic, &TfrxDMPrinter::ItalicOn, &TfrxDMPrinter::ItalicOff},
    {fsxUnderline, &TfrxDMPrinter::UnderlineOn, &TfrxDMPrinter::UnderlineOff},
    {fsxSuperScript, &TfrxDMPrinter::SuperscriptOn, &TfrxDMPrinter::SuperscriptOff},
    {fsxSubScript, &TfrxDMPrinter::SubscriptOn, &TfrxDMPrinter::SubscriptOff},
    {fsxCondensed, &TfrxDMPrinter::CondensedOn, &TfrxDMPrinter::CondensedOff},
    {fsxWide, &TfrxDMPrinter::WideOn, &TfrxDMPrinter::WideOff},
    {fsx12cpi, &TfrxDMPrinter::cpi12On, &TfrxDMPrinter::cpi12Off},
    {fsx15cpi, &TfrxDMPrinter::cpi15On, &TfrxDMPrinter::cpi15Off},
};

// Which selects On or Off inside each table entry, and that entry's member pointer then selects
// the printer's field, so one loop serves both. Bold|underline yields BoldOn followed by
// UnderlineOn; a set with no listed bits yields no bytes.
QByteArray StyleCommands(const TfrxDMPrinter& Printer, int FontStyle,
                         QByteArray TfrxDMPrinter::*TStyleCommands::*Which) {
  QByteArray bytes;
  for (const TStyleCommands& style : kStyleCommands)
    if (FontStyle & style.Style) bytes += Printer.*(style.*Which);
  return bytes;
}

// The id attributes are never read: Inherit refers to a set by its position in the list being
// built.
const char kBuiltInTable[] = R"(<?xml version="1.0" encoding="utf-8"?>
<printers>
<printer id="0" Name="None" FormFeed="0C"/>
<printer id="1" Name="Epson Generic" Inherit="0" Reset="1B40" BoldOn="1B45" BoldOff="1B46" ItalicOn="1B34" ItalicOff="1B35" UnderlineOn="1B2D01" UnderlineOff="1B2D00" SuperscriptOn="#27#83#01" SuperscriptOff="#27#84" SubscriptOn="#27#83#00" SubscriptOff="#27#84" CondensedOn="0F" CondensedOff="12" WideOn="1B5701" WideOff="1B5700" cpi12On="1B4D" cpi12Off="1B50" cpi15On="1B67" cpi15Off="1B50"/>
<printer id="2" Name="HP Generic" Inherit="0" Reset="1B45" Portrait="1B266C304F" Landscape="1B266C314F" BoldOn="1B28733342" BoldOff="1B28733042" ItalicOn="1B28733153" ItalicOff="1B28733053" UnderlineOn="1B26643144" UnderlineOff="1B266440" SuperscriptOn="#27#38#97#45#46#53#82" SuperscriptOff="#27#38#97#43#46#53#82" SubscriptOn="#27#38#97#43#46#53#82" SubscriptOff="#27#38#97#45#46#53#82" CondensedOn="1B2873313648" CondensedOff="1B2873313048" WideOn="1B28733548" WideOff="1B2873313048" cpi12On="1B266B313048" cpi12Off="1B266B313248"/>
<printer id="3" Name="IBM Generic" Inherit="1" Reset="" cpi12On="1B3A" cpi12Off="12" cpi15On="1B67" cpi15Off="12"/>
</printers>
)";

// Parses Digits in Base and accepts only 0..255. For example, "27" in base 10 gives 27, while
// "256" throws. The error message shows hexadecimal input with a "$" prefix.
int ByteValue(const QString& Digits, int Base) {
  bool ok = false;
  const int value = Digits.toInt(&ok, Base);
  if (!ok || value < 0 || value > 255) {
    const QString shown = Base == 16 ? QStringLiteral("$") + Digits : Digits;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(shown));
  }
  return value;
}

}  // namespace

QByteArray TfrxDMPrinter::StyleOn(int FontStyle) const { return StyleCommands(*this, FontStyle, &TStyleCommands::On); }

QByteArray TfrxDMPrinter::StyleOff(int FontStyle) const {
  return StyleCommands(*this, FontStyle, &TStyleCommands::Off);
}

QByteArray frxDMPCommandBytes(const QString& Text) {
  QByteArray bytes;
  if (Text.startsWith(QLatin1Char('#'))) {
    // Everything after the first "#" is split on "#", so "#27#83" gives bytes 27 and 83. A lone
    // "#" or "##" produces an empty piece, which fails to parse and throws.
    for (const QString& value : Text.mid(1).split(QLatin1Char('#'))) bytes += char(ByteValue(value, 10));
    return bytes;
  }
  // Steps through the text two characters at a time: "1B4" gives the single byte 0x1B, and the
  // final "4" is skipped.
  for (qsizetype i = 0; i + 1 < Text.size(); i += 2) {
    const QString pair = Text.mid(i, 2);
    // toInt would take a sign or a blank as part of a number.
    for (const QChar c : pair)
      if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
        throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(pair));
    bytes += char(ByteValue(pair, 16));
  }
  return bytes;
}

TfrxDMPrinters::TfrxDMPrinters() { LoadFromXML(QByteArray(kBuiltInTable)); }

void TfrxDMPrinters::LoadFromXML(const QByteArray& Xml) {
  // Clearing first means a failure part-way through leaves exactly the sets read before it.
  FItems.clear();
  QByteArray data = Xml;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLDocument document;
  document.LoadFromStream(buffer);
  const TfrxXMLItem* root = document.Root();
  for (int i = 0; root && i < root->Count(); ++i) {
    const TfrxXMLItem& item = *root->ChildAt(i);
    // Children with any other name are skipped; the name is compared without regard to case.
    if (item.Name().compare(QLatin1String("printer"), Qt::CaseInsensitive) != 0) continue;
    TfrxDMPrinter printer;
    if (item.PropExists(QStringLiteral("Inherit"))) {
      const QString inherit = item.ReadProp(QStringLiteral("Inherit"));
      bool ok = false;
      const int from = inherit.toInt(&ok);
      if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(inherit));
      // Count() is the number of sets read so far, so a set cannot inherit from itself or from a
      // later set.
      if (from < 0 || from >= Count())
        throw EConvertError(QStringLiteral("Printer %1 inherits from %2, which is not an earlier printer")
                                .arg(FItems.size())
                                .arg(from));
      // Copies everything, Name included; the attributes that follow override only what they name.
      printer = FItems[size_t(from)];
    }
    if (item.PropExists(QStringLiteral("Name"))) printer.Name = item.ReadProp(QStringLiteral("Name"));
    for (const TCommandField& field : kCommandFields) {
      const QString name = QString::fromLatin1(field.Name);
      if (item.PropExists(name)) printer.*field.Field = frxDMPCommandBytes(item.ReadProp(name));
    }
    FItems.push_back(std::move(printer));
  }
}

void TfrxDMPrinters::LoadWithFile(const QString& FileName) {
  // Loading the built-in table first keeps it in place when the file does not exist.
  LoadFromXML(QByteArray(kBuiltInTable));
  QFile file(FileName);
  if (!file.exists()) return;
  try {
    if (!file.open(QIODevice::ReadOnly)) throw EStreamError(file.errorString());
    LoadFromXML(file.readAll());
  } catch (const Exception&) {
    const QString text = QStringLiteral("Error in file printers.xml");
    if (TfrxExportUserInterface* ui = frxExportUserInterface())
      ui->ShowError(text);
    else
      std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  }
  // Without a single set nothing could be printed: the built-in ones stay.
  if (FItems.empty()) LoadFromXML(QByteArray(kBuiltInTable));
}

TfrxDMPrinters& frxDMPrinters() {
  // A function-local static is initialized once, on the first call. That call should come after
  // the QCoreApplication exists, since applicationDirPath needs it to find the folder.
  static TfrxDMPrinters printers = [] {
    TfrxDMPrinters made;
    made.LoadWithFile(QCoreApplication::applicationDirPath() + QStringLiteral("/printers.xml"));
    return made;
  }();
  return printers;
}
