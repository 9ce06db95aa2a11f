#include "platform/qt_messages.h"

#include <gtest/gtest.h>

namespace {

struct ChatterCase {
  QtMsgType Type;
  const char* Category;
  const char* Text;
  bool Dropped;
};

TEST(QtMessageFilter, DropsPlatformNotesAndKeepsRealProblems) {
  const ChatterCase cases[] = {
      {QtWarningMsg, "default", "This plugin does not support propagateSizeHints()", true},
      {QtWarningMsg, "default", "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", true},
      {QtWarningMsg, "qt.qpa.fonts", "Populating font family aliases took 120 ms.", true},
      {QtInfoMsg, "qt.qpa.xcb", "XInput version 2.2 is available", true},
      // A failing platform plugin is a real problem, whatever its category.
      {QtCriticalMsg, "qt.qpa.plugin", "Could not load the Qt platform plugin \"xcb\"", false},
      {QtWarningMsg, "default", "QPainter::begin: Paint device returned engine == 0, type: 3", false},
      {QtWarningMsg, "default", "QImage: out of memory, returning null image", false},
      // Only the start of a known note counts, and only in the known place.
      {QtWarningMsg, "default", "Saving: This plugin does not support propagateSizeHints()", false},
  };
  for (const ChatterCase& c : cases)
    EXPECT_EQ(frxIsPlatformChatter(c.Type, c.Category, QString::fromUtf8(c.Text)), c.Dropped)
        << c.Category << ": " << c.Text;
}

}  // namespace
