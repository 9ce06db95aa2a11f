#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The command set of one kind of dot-matrix printer: its name and the byte
// sequences that reset it, feed a page, turn the paper and switch each
// print style on and off. An empty sequence sends nothing.
struct TfrxDMPrinter {
  QString Name;
  QByteArray Reset, FormFeed, Landscape, Portrait;
  QByteArray BoldOn, BoldOff, ItalicOn, ItalicOff, UnderlineOn, UnderlineOff;
  QByteArray SuperscriptOn, SuperscriptOff, SubscriptOn, SubscriptOff;
  QByteArray CondensedOn, CondensedOff, WideOn, WideOff;
  QByteArray cpi12On, cpi12Off, cpi15On, cpi15Off;

  // The sequences that switch on (off) every style of a FontStyle set, in
  // the order bold, italic, underline, superscript, subscript, condensed,
  // wide, 12 cpi, 15 cpi.
  QByteArray StyleOn(int FontStyle) const;
  QByteArray StyleOff(int FontStyle) const;
};

// The bytes of a command written as hexadecimal pairs ("1B40"; a last
// unpaired digit is ignored) or, when it starts with "#", as decimal byte
// values each after "#" ("#27#83#01"). EConvertError for a digit that is
// not one, or a decimal value that is not a byte.
QByteArray frxDMPCommandBytes(const QString& Text);

// The list of printer command sets, read from the command table: an XML
// document whose root "printers" holds one "printer" item per set, with
// the attribute names of TfrxDMPrinter's fields; "Inherit" names an
// earlier set (by index) whose values are copied first.
class TfrxDMPrinters {
 public:
  // The built-in table: "None", "Epson Generic", "HP Generic", "IBM Generic".
  TfrxDMPrinters();

  int Count() const { return int(FItems.size()); }
  const TfrxDMPrinter& Items(int Index) const { return FItems.at(size_t(Index)); }

  // Replaces the list by the table in Xml. On a failure the sets read
  // before it stay, and the failure is raised again.
  void LoadFromXML(const QByteArray& Xml);
  // The built-in table, then FileName when it exists. A failure there
  // leaves the sets read so far and is shown as "Error in file
  // printers.xml" (through the export user interface, or on stderr); when
  // that leaves no set at all, the built-in table stays.
  void LoadWithFile(const QString& FileName);

 private:
  std::vector<TfrxDMPrinter> FItems;
};

// The process's command sets: the built-in table, replaced by
// "printers.xml" in the program's folder when that file exists. Read on
// first use.
TfrxDMPrinters& frxDMPrinters();
