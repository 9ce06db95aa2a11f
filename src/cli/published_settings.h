#pragma once

#include <QString>
#include <QStringList>

class TPersistent;

namespace cli {

// Applies "NAME=VALUE" of --set to a published property of Object; a dotted
// name reaches a property of an owned settings object, and a list of lines
// takes them in one argument split at the two characters \n. Owner names
// the settings in messages ("pdf", "print"); a name Object does not have is
// a usage error that lists the names near it.
void SetPublished(TPersistent& Object, const QString& Assignment, const QString& Owner);

// The names among Names that look like a mistyped Name: one or two letters
// off, or containing it, letter case ignored.
QStringList NearNames(const QString& Name, const QStringList& Names);

}  // namespace cli
