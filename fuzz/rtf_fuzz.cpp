// Fuzz target: the RTF document tree with any text.
//
// Each input is read into a tree, its font and colour tables are read, it
// is written back, and what was written is read and written again. A
// sanitizer report, a crash or a broken invariant (abort) is a finding:
// - reading never fails but for a text shorter than two characters or a
//   broken colour table, and then with an Exception;
// - a document the tree wrote, read and written again, comes out byte for
//   byte the same from then on. (One round may still change it: writing
//   removes line breaks from text, which can join a malformed "\'" and two
//   hexadecimal digits after the breaks into a hexadecimal character, then
//   written in lower case.)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "storage/gml_rtf.h"

namespace {

QByteArray Written(const QByteArray& Text) {
  const TGmlRtf doc(Text);
  for (int i = 0; i < doc.FontsCount(); ++i) {
    try {
      (void)doc.Font(i)->GetIndex();
      (void)doc.Font(i)->GetCharset();
    } catch (const Exception&) {
      // A font word without its number.
    }
    (void)doc.Font(i)->GetName();
  }
  for (int i = 0; i < doc.ColorsCount(); ++i) {
    try {
      (void)doc.Color(i)->Serialize();
    } catch (const Exception&) {
      // A colour word without its number.
    }
  }
  QByteArray out;
  doc.Serialize(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QByteArray text(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QByteArray first;
  try {
    first = Written(text);
  } catch (const Exception&) {
    return 0;
  }
  if (first.size() < 2) return 0;
  QByteArray second, third;
  try {
    second = Written(first);
    third = Written(second);
  } catch (const Exception& e) {
    std::fprintf(stderr, "what the tree wrote does not read back: %s\n", qPrintable(e.Message()));
    std::abort();
  }
  if (third != second) {
    std::fprintf(stderr, "written again, not the same:\n%s\n%s\n", second.toPercentEncoding("{}\\").constData(),
                 third.toPercentEncoding("{}\\").constData());
    std::abort();
  }
  return 0;
}
