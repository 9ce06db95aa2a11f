#pragma once

#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "export/formats/xlsx/excel_automation.h"
#include "platform/automation.h"

// An automation server that answers every name and writes down what was
// asked of it, one line per property write or method call, with the path
// of the object it went to ("WorkBooks.Add().WorkSheets(1).Range(A1).Value=...").
// Property reads return further recording objects. Tests register it under
// the spreadsheet's ProgID in place of the real server.
struct TAutomationLog {
  QStringList Lines;
  // The last array or value given to a range's Value, and where.
  QString ValueAddress;
  QVariant Value;
  int Pictures = 0;
  // Writes whose line matches this fail as the application would.
  QRegularExpression FailOn{QStringLiteral("(?!)")};

  // The lines that contain Text.
  QStringList With(const QString& Text) const { return Lines.filter(Text); }
};

class TRecordingAutomation : public TAutomationObject {
 public:
  TRecordingAutomation(std::shared_ptr<TAutomationLog> Log, QString Path)
      : FLog(std::move(Log)), FPath(std::move(Path)) {}

  QVariant Get(const QString& Name, const QVariantList& Args) override {
    return ToVariant(std::make_shared<TRecordingAutomation>(FLog, Child(Name, Args)));
  }
  void Set(const QString& Name, const QVariant& Value, const QVariantList& Args) override {
    QString text;
    if (Value.metaType().id() == QMetaType::QVariantList) {
      text = QStringLiteral("<array>");
      FLog->Value = Value;
      FLog->ValueAddress = FPath.section(QLatin1Char('.'), -1);
    } else if (Value.metaType() == QMetaType::fromType<QImage>()) {
      text = QStringLiteral("<picture>");
    } else {
      text = Value.toString();
      if (Name == QLatin1String("Value")) {
        FLog->Value = Value;
        FLog->ValueAddress = FPath.section(QLatin1Char('.'), -1);
      }
    }
    Record(Child(Name, Args) + QLatin1Char('=') + text);
  }
  QVariant Call(const QString& Name, const QVariantList& Args) override {
    const QString path = Args.isEmpty() ? Child(Name, Args) + QStringLiteral("()") : Child(Name, Args);
    Record(path);
    if (Name == QLatin1String("PasteSpecial")) ++FLog->Pictures;
    return ToVariant(std::make_shared<TRecordingAutomation>(FLog, path));
  }

 private:
  void Record(const QString& Line) {
    FLog->Lines << Line;
    if (FLog->FailOn.match(Line).hasMatch()) throw EOleError(QStringLiteral("Refused: ") + Line);
  }
  QString Child(const QString& Name, const QVariantList& Args) const {
    QStringList args;
    for (const QVariant& a : Args) args << (IsOmitted(a) ? QStringLiteral("-") : a.toString());
    const QString part =
        Args.isEmpty() ? Name : Name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    return FPath.isEmpty() ? part : FPath + QLatin1Char('.') + part;
  }
  std::shared_ptr<TAutomationLog> FLog;
  QString FPath;
};

// Registers a recording server under "Excel.Application" for the life of
// the object; the real server is registered again afterwards.
class TRecordingExcel {
 public:
  TRecordingExcel() : Log(std::make_shared<TAutomationLog>()) {
    auto log = Log;
    RegisterAutomationServer(QStringLiteral("Excel.Application"),
                             [log] { return std::make_shared<TRecordingAutomation>(log, QString()); });
  }
  ~TRecordingExcel() { frxRegisterExcelAutomation(); }
  TRecordingExcel(const TRecordingExcel&) = delete;
  TRecordingExcel& operator=(const TRecordingExcel&) = delete;
  std::shared_ptr<TAutomationLog> Log;
};
