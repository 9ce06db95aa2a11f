#pragma once

#include <QString>
#include <QStringList>

// Expands a page-range text such as "1,3,5-12" into page numbers as decimal
// texts, in the order written, duplicates kept. Blanks are ignored; a text
// ending in "-" runs to PageCount; a reversed range ("5-3") adds nothing; an
// empty text gives an empty list (all pages). EConvertError for a part that
// is not an integer.
QStringList ExpandPageRange(const QString& Text, int PageCount);

// How many pages an export of that range writes: each page of 1..PageCount
// that the range names, once; all of them for a blank range.
int CountSelectedPages(const QString& Text, int PageCount);
