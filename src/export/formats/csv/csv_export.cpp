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
  static const TClassInfo info{"TfrxCSVExport",
                               &TfrxCustomExportFilter::StaticClassInfo(),
                               nullptr,
                               {
                                   P::Field("Separator", &TfrxCSVExport::Separator),
                                   P::Field("OEMCodepage", &TfrxCSVExport::OEMCodepage).Default(0),
                                   P::Field("NoSysSymbols", &TfrxCSVExport::NoSysSymbols).Default(1),
                                   P::Field("ForcedQuotes", &TfrxCSVExport::ForcedQuotes).Default(0),
                                   P::Field("OpenAfterExport", &TfrxCSVExport::OpenAfterExport).Default(0),
                               }};
  return info;
}

std::string TfrxCSVExport::Field(const TfrxIEMObject& Obj, char S) const {
  if (Obj.Memo.isEmpty()) return std::string(1, S);
  QString joined;
  for (const QString& line : Obj.Memo) joined += line + QStringLiteral("\r\n");
  std::string text = Encode(joined);
  if (text.size() > 1 && text.ends_with("\r\n")) text.resize(text.size() - 2);
  if (NoSysSymbols)
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }),
               text.end());
  if (text.empty()) return std::string(1, S);
  const bool special = std::any_of(text.begin(), text.end(), [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 1 && u <= 31) || c == '"' || c == S;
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
  const std::string separator = EncodeCodePage(Separator);
  const char s = separator.empty() ? ';' : separator.front();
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
    if (out.size() > rowStart) out.pop_back();
    out += "\r\n";
  }
  Write(out);
}
