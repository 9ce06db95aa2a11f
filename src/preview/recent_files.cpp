/*
 * Reads and writes the list of recently shown files together with their last views. The
 * constructor parses the store's single value into entries. Remember edits the list and writes it
 * straight back, while Files and View only read the parsed copy, so an instance made earlier does
 * not see later writes by another. Paths are keyed by their absolute form, so one file named in
 * two ways has one entry.
 */
#include "preview/recent_files.h"

#include <QFileInfo>

#include "platform/settings_store.h"

namespace {

const QString kSection = QStringLiteral("RecentFiles");
const QString kValue = QStringLiteral("Files");

// Paths are compared as absolute paths; a line end in a path would break
// the stored lines, so such a file is not remembered.
QString Key(const QString& FileName) {
  if (FileName.isEmpty() || FileName.contains('\n') || FileName.contains('\r')) return {};
  return QFileInfo(FileName).absoluteFilePath();
}

}  // namespace

TfrxRecentFiles::TfrxRecentFiles(TfrxSettingsStore& Store) : FStore(Store) {
  // Lines that do not read as a view are left out: the store may hold
  // anything.
  for (const QString& line : FStore.ReadString(kSection, kValue).split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(';');
    if (fields.size() < 4) continue;
    bool modeOk = false, zoomOk = false, pageOk = false;
    const int mode = fields[0].toInt(&modeOk);
    const double zoom = fields[1].toDouble(&zoomOk);
    const int page = fields[2].toInt(&pageOk);
    // The path is everything after the third separator, so a path holding ';' survives:
    // "1;1.5;3;a;b" reads back as path "a;b".
    const QString path = fields.mid(3).join(';');
    // Any mode outside the enum, a zoom of zero, below zero or NaN, or a page below 1 drops the
    // line; lines past MaxFiles are skipped while the loop carries on.
    if (!modeOk || !zoomOk || !pageOk || mode < zmDefault || mode > zmManyPages || !(zoom > 0) || page < 1 ||
        Key(path).isEmpty() || FEntries.size() == MaxFiles)
      continue;
    FEntries.append({Key(path), {TfrxZoomMode(mode), zoom, page}});
  }
}

QStringList TfrxRecentFiles::Files() const {
  QStringList files;
  for (const TEntry& entry : FEntries) files << entry.FileName;
  return files;
}

std::optional<TfrxRememberedView> TfrxRecentFiles::View(const QString& FileName) const {
  const QString key = Key(FileName);
  for (const TEntry& entry : FEntries)
    if (entry.FileName == key) return entry.View;
  return std::nullopt;
}

void TfrxRecentFiles::Remember(const QString& FileName, const TfrxRememberedView& View) {
  const QString key = Key(FileName);
  if (key.isEmpty()) return;
  FEntries.removeIf([&](const TEntry& Entry) { return Entry.FileName == key; });
  FEntries.prepend({key, View});
  while (FEntries.size() > MaxFiles) FEntries.removeLast();
  Save();
}

void TfrxRecentFiles::Save() const {
  QStringList lines;
  for (const TEntry& entry : FEntries)
    lines << QStringLiteral("%1;%2;%3;%4")
                 .arg(int(entry.View.ZoomMode))
                 .arg(QString::number(entry.View.Zoom, 'g', 10))
                 .arg(entry.View.PageNo)
                 .arg(entry.FileName);
  FStore.WriteString(kSection, kValue, lines.join('\n'));
}
