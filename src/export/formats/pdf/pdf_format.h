#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Text forms of PDF values. Numbers never go through the C locale, so a
// comma-decimal environment cannot corrupt a file.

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
QByteArray PdfToUnicodeCMap(const QByteArray& Name, const QByteArray& CodeSpace, const std::vector<QByteArray>& Entries);
