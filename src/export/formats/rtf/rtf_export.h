#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "export/layout/table_export.h"
#include "platform/colors.h"
#include "platform/property_builder.h"

struct TfrxExportFormat;

// Where the objects of page-header and page-footer bands go.
enum TfrxHeaderFooterMode {
  // They stay in the body, where the page shows them.
  hfText,
  // Into the document's header and footer.
  hfPrint,
  // Left out.
  hfNone
};
template <>
const TEnumInfo& EnumInfoOf<TfrxHeaderFooterMode>();

// The RTF export: the exported pages laid out by the layout matrix as one
// grid, every grid row written as a table row of the document whose cells
// carry the objects' text with font, colours, borders and alignment, or
// their pictures as hexadecimal metafile data. Each page end starts a new
// section with the next page's size and margins. Rich-text objects bring
// their own RTF, merged into the document with their fonts and colours
// renumbered into its tables.
//
// The document goes to the filter's output, which replaces the target only
// when the whole document was written.
class TfrxRTFExport : public TfrxTableExport {
 public:
  TfrxRTFExport();
  ~TfrxRTFExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Pictures as enhanced metafiles; otherwise bitmaps inside a Windows
  // metafile.
  bool ExportEMF = true;
  // A new section where each exported page ends.
  bool ExportPageBreaks = true;
  // Objects other than texts are exported, as pictures.
  bool ExportPictures = true;
  bool OpenAfterExport = false;
  // Objects closer than half a pixel share a column or row; 10 pixels when
  // false.
  bool Wysiwyg = true;
  // The document's author.
  QString Creator = QStringLiteral("Folioforge");
  TfrxHeaderFooterMode HeaderFooterMode = hfText;
  // Rows grow with their content (at least their height) instead of
  // keeping exactly their height.
  bool AutoSize = false;

  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("rtf"); }
  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

  // --- the text operations of the document ---
  // A text longer than one character loses a final CR LF.
  static QString StripFinalBreak(const QString& Text);
  // Backslashes and braces escaped; "\line" before every CR LF but a final
  // one (the break itself stays).
  static QString EscapeRTF(const QString& Text);
  // Every character from 128 on as "\u" + its UTF-16 code + "\'3f".
  static QString EncodeChars(const QString& Text);
  // "\redR\greenG\blueB;" of a colour (system colours resolved).
  static QString ColorEntry(TColor Color);
  // The entry's number in the colour table (from 1; entry 0 of the
  // document's table is the automatic colour), added when new. Entries are
  // compared without regard to case.
  int ColorIndex(const QString& Entry);
  // The font's number in the font table (from 0), added with its
  // character set when new. Names are compared without regard to case.
  int FontIndex(const QString& Name, int Charset);
  // The document of a rich-text object as a group that fits into this
  // document: its body from the first "\pard" on, without paragraph
  // resets, with its fonts and colours renumbered into the tables. A
  // document that cannot be used gives its failure's message between
  // braces.
  QString MergedRichText(const QString& Rtf);

 private:
  class TDocumentWriter;

  void ClearTables();

  int FPageCount = 0;
  QStringList FFonts;
  std::vector<int> FCharsets;
  QHash<QString, int> FFontNumbers;
  QStringList FColors;
  QHash<QString, int> FColorNumbers;
};

// The format as the window and the command line offer it (rtf_registration.cpp).
TfrxExportFormat frxRTFExportFormat();
