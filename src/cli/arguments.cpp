/*
 * Splits a subcommand's words into positional arguments and options in one pass inside the
 * constructor, storing each option as a name and value pair in Given in the order typed. Has,
 * Option and Values then only search that list, so a repeated --set keeps every value.
 */
#include "cli/arguments.h"

#include <algorithm>

#include "cli/usage_error.h"

namespace cli {

TArguments::TArguments(const QStringList& Words, const QStringList& Valued, const QStringList& Flags) {
  bool optionsEnded = false;
  for (qsizetype i = 0; i < Words.size(); ++i) {
    const QString& word = Words[i];
    // Before "--", a word is positional when it lacks a leading dash or is the lone "-"; after
    // "--", every word is.
    if (optionsEnded || !word.startsWith('-') || word == "-") {
      Positional << word;
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only long options split at '=': "--scale=2" gives name "--scale" and value "2", while "-o=x"
    // stays whole as the name "-o=x" and is then rejected as unknown.
    const qsizetype equals = word.startsWith("--") ? word.indexOf('=') : -1;
    const QString name = equals < 0 ? word : word.left(equals);
    if (Flags.contains(name)) {
      if (equals >= 0) throw EUsage(QStringLiteral("option '%1' takes no value").arg(name));
      Given.emplace_back(name, QString());
    } else if (Valued.contains(name)) {
      // Only settings add up; a second -o or --cert is a slip of the user.
      if (name != "--set" && Has(name)) throw EUsage(QStringLiteral("option '%1' is given twice").arg(name));
      if (equals >= 0) {
        Given.emplace_back(name, word.mid(equals + 1));
      } else {
        // A valued option takes the next word as is, even one starting with a dash: "-o --json"
        // gives -o the value "--json".
        if (i + 1 == Words.size()) throw EUsage(QStringLiteral("option '%1' needs a value").arg(name));
        Given.emplace_back(name, Words[++i]);
      }
    } else {
      throw EUsage(QStringLiteral("unknown option '%1'").arg(name));
    }
  }
}

bool TArguments::Has(const QString& Name) const {
  return std::any_of(Given.begin(), Given.end(), [&](const auto& option) { return option.first == Name; });
}

QString TArguments::Option(const QString& Name) const {
  // Returns the last value, so "--set A=1 --set B=2" yields "B=2".
  const QStringList values = Values(Name);
  return values.isEmpty() ? QString() : values.back();
}

QStringList TArguments::Values(const QString& Name) const {
  QStringList values;
  for (const auto& [name, value] : Given)
    if (name == Name) values << value;
  return values;
}

}  // namespace cli
