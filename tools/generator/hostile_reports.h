#pragma once

#include <QString>
#include <QStringList>

// Prepared reports shaped to break a reader that trusts its input: records
// nested very deep, a page of very many objects, a very long memo, very many
// pages, compressed data that inflates to hundreds of megabytes, and
// geometry that is not a number or far beyond any paper. They are written as
// file text directly, not through the object model, so that shapes the
// model itself could not build or hold (a nesting deeper than its recursion
// allows, NaN where a setter would refuse it) come out as well.
//
// Every report has one source page (custom paper; a band, a narrow memo and a
// picture view on it) and its records refer to those three objects by their
// short names b1, m1 and p1.

// The kinds and what their size argument counts:
//   deep N       one page whose memo records nest N deep
//   objects N    one page of N memo records in one band
//   memo N       one memo of N bytes of short words in a narrow box
//   pages N      N pages, an outline entry and a logical page number each
//   gzip N       a whole report, gzip-compressed, inflating to N megabytes
//   png N        three pages, each with a PNG of its own whose pixel data
//                inflate to N megabytes (16-bit RGBA), at most 800
//   geometry V   V one of page-nan, page-huge, objects-nan, objects-huge:
//                NaN or huge paper and margins, or NaN or huge bounds,
//                frames, gaps, font sizes and spacings of the objects
QStringList HostileKinds();

// Writes the report of Kind with the argument Arg to FileName. False, with
// nothing written, when Kind is unknown or Arg is not a valid argument for it;
// EStreamError when the file cannot be written.
bool WriteHostileReport(const QString& Kind, const QString& Arg, const QString& FileName);
