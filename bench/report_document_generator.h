#pragma once

#include <QByteArray>

// Builds the bytes of a large prepared-report document on one line: a report
// item, page items (swappable) holding band and text records with short
// names and realistic attribute texts, source pages, a dictionary and an
// outline. Deterministic for a given size.
QByteArray GenerateReportDocument(qint64 MinimumBytes);
