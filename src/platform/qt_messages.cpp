#include "platform/qt_messages.h"

#include <QStringView>
#include <cstring>

namespace {

QtMessageHandler PreviousHandler = nullptr;

// Notes that Qt prints under the default category, with the start of their text.
constexpr const char* kChatterTexts[] = {
    // The offscreen platform has no window manager to pass size hints to.
    "This plugin does not support propagateSizeHints()",
    // Qt falls back on a private folder under /tmp and works on.
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "QStandardPaths: wrong permissions on runtime directory",
};

void FilterMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (frxIsPlatformChatter(Type, Context.category, Text)) return;
  if (PreviousHandler) PreviousHandler(Type, Context, Text);
}

}  // namespace

bool frxIsPlatformChatter(QtMsgType Type, const char* Category, const QString& Text) {
  // Critical and fatal messages always count.
  if (Type == QtCriticalMsg || Type == QtFatalMsg) return false;
  if (Category && std::strncmp(Category, "qt.qpa.", 7) == 0) return true;
  for (const char* chatter : kChatterTexts)
    if (Text.startsWith(QLatin1StringView(chatter))) return true;
  return false;
}

void frxInstallQtMessageFilter() {
  const QtMessageHandler previous = qInstallMessageHandler(FilterMessage);
  // A second call must not make the filter its own successor.
  if (previous != FilterMessage) PreviousHandler = previous;
}
