/*
 * Maps the main window's image indexes to tool icons; indexes 4 and 8, and any index outside 0 to
 * 9, fall to the default and give an empty icon.
 */
#include "app/image_list.h"

#include "preview/tool_icons.h"

QIcon ilImagenes(int Index) {
  switch (Index) {
    case 0:
      return ToolIcon(TToolIcon::Close);
    case 1:
      return ToolIcon(TToolIcon::Open);
    case 2:
      return ToolIcon(TToolIcon::View);
    case 3:
      return ToolIcon(TToolIcon::Signed);
    case 5:
      return ToolIcon(TToolIcon::Remove);
    case 6:
      return ToolIcon(TToolIcon::Home);
    case 7:
      return ToolIcon(TToolIcon::Settings);
    case 9:
      return ToolIcon(TToolIcon::Verify);
    default:
      return {};
  }
}
