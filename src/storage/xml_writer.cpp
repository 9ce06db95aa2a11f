#include "storage/xml_writer.h"

#include <vector>

#include "platform/exception.h"
#include "storage/xml_reader.h"

namespace {

// Larger than the classic 4096 bytes: fewer stream calls, same output.
constexpr size_t kFlushSize = 1 << 16;

}  // namespace

TfrxXMLWriter::TfrxXMLWriter(QIODevice& Stream) : FStream(Stream) {}

void TfrxXMLWriter::Flush() {
  if (FBuffer.empty()) return;
  if (FStream.write(FBuffer.data(), qint64(FBuffer.size())) != qint64(FBuffer.size()))
    throw EStreamError(QStringLiteral("Stream write error: %1").arg(FStream.errorString()));
  FBuffer.clear();
}

void TfrxXMLWriter::WriteLine(std::string_view Line) {
  FBuffer.append(Line);
  if (AutoIndent) FBuffer += "\r\n";
  if (FBuffer.size() > kFlushSize) Flush();
}

void TfrxXMLWriter::WriteHeader() { WriteLine(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)"); }

void TfrxXMLWriter::OpenTag(TfrxXMLItem& Item, int Level, bool KeepOpen) {
  FLine.assign(size_t(Level), ' ');
  FLine += '<';
  FLine += Item.NameBytes();
  const std::string_view text = Item.TextUtf8();
  const QString value = Item.Value();
  const bool open = Item.Count() > 0 || !value.isEmpty();
  // The swap marker, only where there are children to swap: a reader ignores
  // it on an empty element and would keep it as an attribute.
  const bool marked = Item.Unloadable() && Item.Count() > 0;
  if (!text.empty() || marked) {
    if (text.empty() || text.front() != ' ') FLine += ' ';
    FLine += text;
    // Separated from any attribute before it by a blank.
    if (marked) FLine += text.empty() || text.back() == ' ' ? "ld=\"0\"" : " ld=\"0\"";
    // A reader drops one trailing blank and then takes a closing '/' for an
    // empty element: blanks keep such a text from closing an open element.
    if (open && !marked && (text.ends_with('/') || text.ends_with("/ "))) FLine += text.back() == '/' ? "  " : " ";
  }
  if (Item.Count() > 0 || KeepOpen) {
    FLine += '>';
  } else if (open) {
    FLine += '>';
    FLine += value.toStdString();
    FLine += "</";
    FLine += Item.NameBytes();
    FLine += '>';
  } else {
    FLine += "/>";
  }
  WriteLine(FLine);
}

void TfrxXMLWriter::CloseTag(const TfrxXMLItem& Item, int Level) {
  FLine.assign(size_t(Level), ' ');
  FLine += "</";
  FLine += Item.NameBytes();
  FLine += '>';
  WriteLine(FLine);
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem& RootItem) {
  WriteItem(RootItem, 0);
  Flush();
}

void TfrxXMLWriter::BeginItem(TfrxXMLItem& Item, int Depth) {
  OpenTag(Item, Depth * Step(), true);
  for (int i = 0; i < Item.Count(); ++i) WriteItem(*Item.ChildAt(i), (Depth + 1) * Step());
}

void TfrxXMLWriter::EndItem(const TfrxXMLItem& Item, int Depth) { CloseTag(Item, Depth * Step()); }

void TfrxXMLWriter::WriteItem(TfrxXMLItem& Item, int Level) {
  // Depth-first without recursion. A swapped-out item is read back from the
  // temporary stream for the time it is written, then swapped out again.
  struct Pending {
    TfrxXMLItem* Item;
    int Level;
    int NextChild;
    bool FetchedBack;
  };
  std::vector<Pending> stack;
  auto open = [&](TfrxXMLItem* item, int level) {
    bool fetched = false;
    QIODevice* from = item->Loaded() ? nullptr : item->Unloadable() ? TempStream : SourceStream;
    if (from) {
      const std::string text(item->TextUtf8());
      {
        TfrxXMLReader reader(*from);
        reader.SetPosition(item->Offset());
        reader.ReadRootItem(*item, true);
      }
      item->SetTextUtf8(text);
      fetched = true;
    }
    OpenTag(*item, level);
    stack.push_back({item, level, 0, fetched});
  };
  open(&Item, Level);
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.NextChild < top.Item->Count()) {
      TfrxXMLItem* child = top.Item->ChildAt(top.NextChild++);
      open(child, top.Level + Step());
      continue;
    }
    if (top.Item->Count() > 0) CloseTag(*top.Item, top.Level);
    if (top.FetchedBack) {
      top.Item->Clear();
      top.Item->SetLoaded(false);  // also for an item kept in its source
    }
    stack.pop_back();
  }
}
