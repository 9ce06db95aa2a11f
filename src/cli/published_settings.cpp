/*
 * Applies --set NAME=VALUE texts to objects through their published property info. SetPublished
 * walks a dotted name through the objects that properties own, then either splits the value into
 * lines for a string list or converts it by the property's kind in PropertyValue. Every bad name
 * or value is a usage error; an unknown name suggests near names found by NearNames from edit
 * distance or containment.
 */
#include "cli/published_settings.h"

#include <algorithm>
#include <vector>

#include "cli/usage_error.h"
#include "platform/persistent.h"
#include "platform/string_list.h"
#include "storage/value_text.h"

namespace cli {

namespace {

// The value of a published property from its command-line text; usage
// errors name what the property accepts.
TPropValue PropertyValue(const TPropInfo& Prop, const QString& Text) {
  // Builds the error without throwing it, so each case writes "throw Fail(...)".
  const auto Fail = [&](const QString& Expected) {
    return EUsage(QStringLiteral("--set %1 needs %2, not '%3'").arg(Prop.Name, Expected, Text));
  };
  bool ok = false;
  switch (Prop.Kind) {
    case TTypeKind::tkInteger: {
      // Read as a 64-bit integer; the property's own range is not checked here.
      const qint64 value = Text.toLongLong(&ok);
      if (!ok) throw Fail(QStringLiteral("an integer"));
      return value;
    }
    case TTypeKind::tkChar:
      if (Text.size() != 1) throw Fail(QStringLiteral("one character"));
      // The value is the character's UTF-16 code.
      return qint64(Text[0].unicode());
    case TTypeKind::tkEnumeration: {
      // By name or by ordinal, as stored files give them (a Boolean as 0 or 1).
      int ordinal = Prop.Enum->Find(Text);
      if (ordinal < 0) {
        const int number = Text.toInt(&ok);
        if (ok && number >= 0 && number < Prop.Enum->Names.size()) ordinal = number;
      }
      if (ordinal < 0) throw Fail(QStringLiteral("one of ") + Prop.Enum->Names.join(QStringLiteral(", ")));
      return qint64(ordinal);
    }
    case TTypeKind::tkSet: {
      // Member names separated by commas, optionally in brackets: [ePrint,eCopy].
      QString members = Text.trimmed();
      // Brackets are removed only as a pair; "[]" or an empty text gives the empty set.
      if (members.startsWith('[') && members.endsWith(']')) members = members.mid(1, members.size() - 2);
      qint64 bits = 0;
      // Empty members are skipped, so "a,,b" sets a and b.
      for (const QString& member : members.split(',', Qt::SkipEmptyParts)) {
        const int ordinal = Prop.Enum->Find(member.trimmed());
        if (ordinal < 0) throw Fail(QStringLiteral("members of ") + Prop.Enum->Names.join(QStringLiteral(", ")));
        // Each member sets the bit of its ordinal, e.g. ordinals 0 and 2 give 5.
        bits |= qint64(1) << ordinal;
      }
      return bits;
    }
    case TTypeKind::tkFloat: {
      double value = 0;
      if (!TryStrToFloat(Text, value)) throw Fail(QStringLiteral("a number"));
      return value;
    }
    case TTypeKind::tkString:
      return Text;
    default:
      throw EUsage(QStringLiteral("--set cannot set %1").arg(Prop.Name));
  }
}

// Levenshtein distance kept in one row, with diagonal holding the previous row's value at j-1;
// e.g. "pdf" and "pfd" are 2 apart.
int EditDistance(const QString& A, const QString& B) {
  std::vector<int> row(size_t(B.size()) + 1);
  for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
  for (qsizetype i = 1; i <= A.size(); ++i) {
    int diagonal = row[0];
    row[0] = int(i);
    for (qsizetype j = 1; j <= B.size(); ++j) {
      const int above = row[size_t(j)];
      row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (A[i - 1] == B[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row.back();
}

// The names offered are those of the object where the lookup failed, and only the last part of a
// dotted name is compared with them.
EUsage NoSuchSetting(const TPersistent& Object, const QString& Name, const QString& Owner) {
  QStringList names;
  for (const TPropInfo* prop : Object.ClassInfo().AllProps()) names << prop->Name;
  const QStringList near = NearNames(Name.section('.', -1), names);
  return EUsage(
      QStringLiteral("%1 has no setting '%2'%3")
          .arg(Owner, Name,
               near.isEmpty() ? QString() : QStringLiteral("; did you mean %1?").arg(near.join(QStringLiteral(", ")))));
}

}  // namespace

QStringList NearNames(const QString& Name, const QStringList& Names) {
  const QString wanted = Name.toLower();
  QStringList near;
  for (const QString& candidate : Names) {
    const QString lower = candidate.toLower();
    // Both sides are lowercased; a name within two edits, or one containing a wanted name of three
    // or more characters, is suggested, e.g. "enc" suggests "Encoding". Suggestions keep the order
    // of Names.
    if (EditDistance(wanted, lower) <= 2 || (wanted.size() >= 3 && lower.contains(wanted))) near << candidate;
  }
  return near;
}

void SetPublished(TPersistent& Object, const QString& Assignment, const QString& Owner) {
  const qsizetype equals = Assignment.indexOf('=');
  // A missing '=' or an empty name before it, as in "=x", is refused; the value may be empty or
  // hold more '=' signs.
  if (equals <= 0) throw EUsage(QStringLiteral("--set needs NAME=VALUE, not '%1'").arg(Assignment));
  const QString name = Assignment.left(equals).trimmed();
  TPersistent* target = &Object;
  const QStringList parts = name.split('.');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const TPropInfo* prop = target->ClassInfo().FindProp(parts[i]);
    if (!prop) throw NoSuchSetting(*target, name, Owner);
    // Only a class property that the object owns, not a reference, can be walked into or split
    // into lines.
    TPersistent* owned =
        prop->Kind == TTypeKind::tkClass && !prop->IsReference ? std::get<TPersistent*>(prop->Get(*target)) : nullptr;
    if (i + 1 < parts.size()) {
      // Every part but the last must name such an owned object.
      if (!owned) throw NoSuchSetting(*target, name, Owner);
      target = owned;
    } else if (auto* lines = dynamic_cast<TStringList*>(owned)) {
      // A list of lines in one argument: the two characters \n separate them.
      lines->Lines = Assignment.mid(equals + 1).split(QStringLiteral("\\n"));
    } else {
      // A property without a setter cannot be given a value from the command line.
      if (!prop->Set) throw EUsage(QStringLiteral("--set cannot set %1").arg(name));
      prop->Set(*target, PropertyValue(*prop, Assignment.mid(equals + 1)));
    }
  }
}

}  // namespace cli
