#pragma once

#include <QJsonObject>

class TfrxComponent;
class TfrxReport;

// The JSON forms of the command line's inspection commands.

// The summary of a loaded prepared report (`info`).
QJsonObject ReportSummaryJson(const TfrxReport& Report);

// A built page as a tree of its objects (`dump`).
QJsonObject PageJson(const TfrxComponent& Page);
