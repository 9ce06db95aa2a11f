#pragma once

#include <QStringList>

namespace cli {

// export FORMAT FILE... (-o OUT | -d DIR) [-j N] ...; export FORMAT --help;
// export mail FILE ...: see the help text.
int ExportCommand(const QStringList& Words);

// The page range of --pages checked for its syntax before any file is read.
void CheckPageRangeSyntax(const QString& Range);
// A range that selects none of the report's pages is an error of that file.
void CheckPagesSelected(const QString& Range, int PageCount);

}  // namespace cli
