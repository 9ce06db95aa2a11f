/*
 * Streams JSON into a string buffer and writes that buffer to the file whenever it passes 64 KiB,
 * tracking nesting with a stack of levels. Each level remembers whether anything has been written
 * in it and which bracket closes it. Every value first goes through BeforeValue, which adds the
 * comma and line break unless the value directly follows a Key, which has done so already. Text
 * reaches the file only after a string or a closed container, and at Finish.
 */
#include "cli/json_writer.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>

namespace {

// A flush threshold, not a limit: the buffer can run past it before the next check.
constexpr size_t kFlushSize = 1 << 16;

void AppendEscaped(std::string& Out, const QString& Text) {
  static const char kHex[] = "0123456789abcdef";
  const QByteArray utf8 = Text.toUtf8();
  Out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // The switch is on the char itself, so bytes of 0x80 and above match no case and fall through
    // to the copy.
    switch (c) {
      case '"':
        Out += "\\\"";
        break;
      case '\\':
        Out += "\\\\";
        break;
      case '\b':
        Out += "\\b";
        break;
      case '\f':
        Out += "\\f";
        break;
      case '\n':
        Out += "\\n";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\t':
        Out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          Out += "\\u00";
          Out += kHex[byte >> 4];
          Out += kHex[byte & 15];
        } else {
          Out += c;
        }
    }
  }
  Out += '"';
}

}  // namespace

TJsonWriter::TJsonWriter(std::FILE* Out, bool Compact) : FOut(Out), FCompact(Compact) {
  FBuffer.reserve(kFlushSize * 2);
}

void TJsonWriter::NewLine() {
  if (FCompact) return;
  FBuffer += '\n';
  // The indent is four spaces for each level still open.
  FBuffer.append(FLevels.size() * 4, ' ');
}

void TJsonWriter::FlushIfFull() {
  // Only strings and closed containers call this; numbers, booleans and null never flush.
  if (FBuffer.size() < kFlushSize) return;
  std::fwrite(FBuffer.data(), 1, FBuffer.size(), FOut);
  FBuffer.clear();
}

void TJsonWriter::BeforeValue() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  // A top-level value needs no comma or line break.
  if (FLevels.empty()) return;
  if (!FLevels.back().Empty) FBuffer += ',';
  FLevels.back().Empty = false;
  NewLine();
}

TJsonWriter& TJsonWriter::Key(std::string_view Name) {
  // Must be called inside an object, since it uses the innermost level; Name is written without
  // escaping.
  if (!FLevels.back().Empty) FBuffer += ',';
  FLevels.back().Empty = false;
  NewLine();
  FBuffer += '"';
  FBuffer += Name;
  FBuffer += FCompact ? "\":" : "\": ";
  FAfterKey = true;
  return *this;
}

void TJsonWriter::Open(char Bracket, char CloseBracket) {
  BeforeValue();
  FBuffer += Bracket;
  FLevels.push_back({true, CloseBracket});
}

void TJsonWriter::Close() {
  const TLevel level = FLevels.back();
  FLevels.pop_back();
  // The level is popped first, so the closing bracket sits at the parent's indent; an empty
  // container closes on its own line as "{}" or "[]".
  if (!level.Empty) NewLine();
  FBuffer += level.Close;
  FlushIfFull();
}

void TJsonWriter::BeginObject() { Open('{', '}'); }
void TJsonWriter::EndObject() { Close(); }
void TJsonWriter::BeginArray() { Open('[', ']'); }
void TJsonWriter::EndArray() { Close(); }

void TJsonWriter::Value(const QString& Text) {
  BeforeValue();
  AppendEscaped(FBuffer, Text);
  FlushIfFull();
}

void TJsonWriter::Value(qint64 Number) {
  BeforeValue();
  FBuffer += std::to_string(Number);
}

void TJsonWriter::Value(double Number) {
  BeforeValue();
  if (!std::isfinite(Number)) {
    FBuffer += "null";
    return;
  }
  // The shortest text that reads back as the same double, e.g. 0.1 gives "0.1".
  const QByteArray text = QByteArray::number(Number, 'g', QLocale::FloatingPointShortest);
  FBuffer.append(text.constData(), size_t(text.size()));
}

void TJsonWriter::Value(bool Flag) {
  BeforeValue();
  FBuffer += Flag ? "true" : "false";
}

void TJsonWriter::Null() {
  BeforeValue();
  FBuffer += "null";
}

void TJsonWriter::Finish() {
  // Adds the final line end, writes the rest of the buffer and flushes the file.
  FBuffer += '\n';
  std::fwrite(FBuffer.data(), 1, FBuffer.size(), FOut);
  FBuffer.clear();
  std::fflush(FOut);
}
