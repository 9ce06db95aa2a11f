/*
 * Builds the style item's property table: Name, Color defaulting to clNone, and Font and Frame
 * exposed as pointers to the item's own members. The const_cast lets the const getter hand out a
 * writable pointer, so the nested properties can be set through it.
 */
#include "objects/style_item.h"

#include "platform/property_builder.h"

const TClassInfo& TfrxStyleItem::StaticClassInfo() {
  using S = TfrxStyleItem;
  using P = TProperty<S>;
  // nullptr base: the table has no parent class table.
  static const TClassInfo info{"TfrxStyleItem",
                               nullptr,
                               [] { return std::make_unique<S>(); },
                               {
                                   P::Field("Name", &S::Name),
                                   P::Field("Color", &S::Color).Default(clNone),
                                   P::Accessors("Font", [](const S& s) { return const_cast<TFont*>(&s.Font); }),
                                   P::Accessors("Frame", [](const S& s) { return const_cast<TfrxFrame*>(&s.Frame); }),
                               }};
  return info;
}
