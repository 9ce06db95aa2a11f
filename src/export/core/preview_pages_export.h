#pragma once

#include <QString>

// The name of the view the export walk makes of each page's fill, frame and
// picture; writers and the layout matrix know it by this name.
inline constexpr QLatin1StringView kPageBackgroundName{"_pagebackground"};

class TfrxCustomExportFilter;
class TfrxExportPreview;
class TfrxPreviewPages;
class TfrxReport;

// The prepared pages container's export walk: shows the filter's dialog
// (when ShowDialog), selects the pages (all, the preview's current one or
// PageNumbers), and hands each selected page to the filter: StartPage, a
// "_pagebackground" picture view, each object of the page and the objects
// inside it (two levels), FinishPage; Start before, Finish after. Pages are
// placed on the paper by their margins (mirrored on odd-indexed pages when
// the page says so). With ShowProgress, the installed user interface shows
// "Exportando página %d"; Cancel stops the walk after the page that is
// reported next.
//
// Returns false for a null filter, a dialog not confirmed, or an export that
// failed; true otherwise, also when Start declined. A failure is reported by
// the report's error policy. EConvertError for a malformed PageNumbers, before
// anything is exported.
bool Export(TfrxPreviewPages& Pages, TfrxCustomExportFilter* Filter, TfrxExportPreview* Preview = nullptr);

// Exports the report's prepared pages.
bool Export(TfrxReport& Report, TfrxCustomExportFilter* Filter, TfrxExportPreview* Preview = nullptr);
