#include "export/formats/csv/csv_export.h"

#include <algorithm>

#include "export/layout/ie_matrix.h"
#include "platform/property_builder.h"
#include "storage/code_page.h"

TfrxCSVExport::TfrxCSVExport() {
  DefaultExt = QStringLiteral(".csv");
  FilterDesc = QStringLiteral("Archivo CSV (*.csv)|*.csv");
}

const TClassInfo& TfrxCSVExport::StaticClassInfo() {
  using P = TProperty<TfrxCSVExport>;
  static const TClassInfo info{
      "TfrxCSVExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("Separator", &TfrxCSVExport::Separator),
          P::Accessors("OEMCodepage", &TfrxCSVExport::OEMCodepage, &TfrxCSVExport::SetOEMCodepage).Default(0),
          P::Field("Encoding", &TfrxCSVExport::Encoding).Default(teANSI),
          P::Field("UTF8BOM", &TfrxCSVExport::UTF8BOM).Default(0),
          P::Field("NoSysSymbols", &TfrxCSVExport::NoSysSymbols).Default(1),
          P::Field("ForcedQuotes", &TfrxCSVExport::ForcedQuotes).Default(0),
          P::Field("OpenAfterExport", &TfrxCSVExport::OpenAfterExport).Default(0),
      }};
  return info;
}

std::string TfrxCSVExport::Field(const TfrxIEMObject& Obj, const std::string& S) const {
  if (Obj.Memo.isEmpty()) return S;
  QString joined;
  for (const QString& line : Obj.Memo) joined += line + QStringLiteral("\r\n");
  std::string text = Encode(joined);
  if (text.size() > 1 && text.ends_with("\r\n")) text.resize(text.size() - 2);
  if (NoSysSymbols)
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }),
               text.end());
  if (text.empty()) return S;
  const bool special = text.find(S) != std::string::npos || std::any_of(text.begin(), text.end(), [](char c) {
                         const auto u = static_cast<unsigned char>(c);
                         return (u >= 1 && u <= 31) || c == '"';
                       });
  if (special) {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"') quoted += '"';
      quoted += c;
    }
    return quoted + '"' + S;
  }
  if (ForcedQuotes) return '"' + text + '"' + S;
  return text + S;
}

void TfrxCSVExport::FinishPage(TfrxComponent&, int) {
  TfrxIEMatrix& m = Matrix();
  m.Prepare();
  // The separator is written in the ANSI code page whichever 8-bit code
  // page the texts use; in a UTF-8 file it is UTF-8 too.
  const std::string separator = Encoding == teUTF8 ? Separator.toStdString() : EncodeCodePage(Separator);
  // Fields end in the separator's first character: its first byte, or all
  // the bytes of its first UTF-8 character.
  size_t first = separator.empty() ? 0 : 1;
  while (first < separator.size() && (static_cast<unsigned char>(separator[first]) & 0xC0) == 0x80) ++first;
  const std::string s = separator.empty() ? std::string(";") : separator.substr(0, first);
  std::string out;
  for (int y = 0; y + 1 < m.Height(); ++y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < m.Width(); ++x) {
      TfrxIEMObject* obj = m.GetObject(x, y);
      if (!obj) continue;
      if (obj->Counter != 0) {
        out += separator;
      } else {
        out += Field(*obj, s);
        obj->Counter = 1;
      }
    }
    // The last field's separator gives way to the line end (a row whose
    // cells wrote nothing keeps the previous line intact).
    if (out.size() > rowStart) out.resize(out.size() - std::min(s.size(), out.size() - rowStart));
    out += "\r\n";
  }
  Write(out);
}
