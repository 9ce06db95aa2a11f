#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

#include "export/core/export_filter.h"
#include "storage/component.h"

// A filter that writes nothing and logs every call of the walk:
// "Start", "StartPage 0", "Object Name Class Left,Top", "FinishPage 0",
// "Finish". Hooks let a test fail or cancel at a chosen call.
class TRecordingFilter : public TfrxCustomExportFilter {
 public:
  TRecordingFilter() { ShowDialog = false; }
  QString ShortName() const override { return QStringLiteral("record"); }

  QStringList Log;
  bool StartResult = true;
  std::function<void(TfrxComponent&)> OnObject;

  bool Start() override {
    Log << QStringLiteral("Start");
    return StartResult;
  }
  void StartPage(TfrxComponent&, int Index) override { Log << QStringLiteral("StartPage %1").arg(Index); }
  void ExportObject(TfrxComponent& Obj) override {
    Log << QStringLiteral("Object %1 %2 %3,%4")
               .arg(Obj.Name(), Obj.ClassName())
               .arg(Obj.AbsLeft(), 0, 'f', 2)
               .arg(Obj.AbsTop(), 0, 'f', 2);
    if (OnObject) OnObject(Obj);
  }
  void FinishPage(TfrxComponent&, int Index) override { Log << QStringLiteral("FinishPage %1").arg(Index); }
  void Finish() override { Log << (ExportFailed() ? QStringLiteral("Finish failed") : QStringLiteral("Finish")); }

  // The log entries that start with Prefix.
  QStringList Calls(const QString& Prefix) const { return Log.filter(QRegularExpression('^' + Prefix)); }
};
