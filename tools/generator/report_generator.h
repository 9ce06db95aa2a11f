#pragma once

class TfrxReport;

// Realistic prepared reports, written through the run operations of the
// prepared pages the way a report run writes them. Each fills Report's
// prepared pages, replacing what they held.

// An invoice of three pages: page header and footer, a master data row per
// article, a PNG logo and a JPEG photo, memos with inline markup and
// hyperlinks, lines and shapes, an outline and anchors.
void GenerateInvoice(TfrxReport& Report);

// A long listing: Pages pages of data rows under a page header and above a
// page footer; an outline entry per page.
void GenerateListing(TfrxReport& Report, int Pages);

// A dot-matrix report: character-grid page, memos and lines.
void GenerateDotMatrix(TfrxReport& Report);
