#pragma once

#include <QString>
#include <string>
#include <string_view>

// The system's 8-bit code page (Windows-1252), in which element names are
// stored and the old form of the storage dialect keeps its attribute texts.
QString DecodeCodePage(std::string_view Bytes);
// Characters the code page lacks become '?'.
std::string EncodeCodePage(const QString& Text);
// The system's OEM code page (850, the DOS code page of western Europe),
// in which text files for console programs and old printers are written.
// Characters the code page lacks become '?'.
std::string EncodeOemCodePage(const QString& Text);
// Appends the UTF-8 form of code page bytes to Out.
void AppendCodePageAsUtf8(std::string_view Bytes, std::string& Out);
