#pragma once

#include <QIcon>

// The pictures of the program's buttons, drawn in code so that every size is
// sharp and nothing depends on image files.
enum class TToolIcon : int {
  Print,
  Open,
  Save,
  Export,
  Pdf,
  Email,
  Find,
  ZoomIn,
  ZoomOut,
  FullScreen,
  Outline,
  Thumbnails,
  PageSettings,
  Edit,
  First,
  Prior,
  Next,
  Last,
  Close,
  Home,
  Settings,
  Verify,
  Remove,
  Signed,
  View,
  Link,
};

// The icon drawn for Size x Size logical pixels (also at twice that size for
// high-density screens).
QIcon ToolIcon(TToolIcon Kind, int Size = 22);
