#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Units and text forms of PDF values. Numbers never go through the C
// locale, so a comma-decimal environment cannot corrupt a file.

// Report geometry is in pixels of 1/96 inch, PDF geometry in points of 1/72
// inch.
inline constexpr double kPdfPointsPerPixel = 72.0 / 96.0;
inline constexpr double PdfPoints(double Pixels) { return Pixels * kPdfPointsPerPixel; }
// Object positions already count from the paper's corner, margin included;
// the content is nudged by a twentieth of a point per millimetre of margin
// on top of that, so that documents keep their established placement.
inline constexpr double kPdfMarginNudgePerMm = 0.05;

// Fixed notation with exactly two decimals and a point ("12.50").
QByteArray PdfFloat(double Value);
// The same text appended to Out, without a temporary.
void PdfAppendFloat(QByteArray& Out, double Value);
// Room that PdfFormatFloat needs at the most.
constexpr int kPdfFloatChars = 340;
// The same text written at Out; returns its end.
char* PdfFormatFloat(char* Out, double Value);
// n followed by " 0 R".
QByteArray PdfRef(int Number);
// Bytes of a literal string body: backslash, parentheses, CR and LF escaped.
QByteArray PdfEscape(const QByteArray& Bytes);
// Every UTF-16 unit of Text as four upper-case hexadecimal digits.
QByteArray PdfHexUnits(QStringView Text);
// Deflate with a zlib header and checksum at the fastest level.
QByteArray PdfDeflate(const QByteArray& Data);
// Rounds to the nearest integer, halves to even.
int PdfRoundEven(double Value);
// A ToUnicode character map: its name, its code space ("<0000> <FFFF>")
// and one "<code> <text>" line per code, in blocks of at most a hundred.
QByteArray PdfToUnicodeCMap(const QByteArray& Name, const QByteArray& CodeSpace,
                            const std::vector<QByteArray>& Entries);
