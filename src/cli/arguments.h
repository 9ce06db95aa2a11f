#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace cli {

// The words of a subcommand: positional arguments, options that take a value
// ("-o OUT" or "--scale=2") and flags that take none ("--json"). "--" ends
// the options: every word after it is positional, even one that starts with
// a dash. A lone "-" is positional (standard input or output).
class TArguments {
 public:
  // EUsage for an option that is neither in Valued nor in Flags, or one that
  // lacks its value.
  TArguments(const QStringList& Words, const QStringList& Valued, const QStringList& Flags = {});

  QStringList Positional;
  // Every option as given, in order (a flag with an empty value).
  std::vector<std::pair<QString, QString>> Given;

  bool Has(const QString& Name) const;
  // The last value given for Name, or an empty text.
  QString Option(const QString& Name) const;
  // Every value given for Name, in order.
  QStringList Values(const QString& Name) const;
};

}  // namespace cli
