#pragma once

class QWidget;

// Gives every control of Window that takes the focus, and every tool-bar
// button, an accessible name and description for screen readers where it
// has none: the name is its caption (a button's text, the text of the label
// that names it, a group box's title), else its hint; the description is
// its hint, else the name. Accelerator ampersands are left out.
void NameControlsForAssistiveTechnology(QWidget* Window);
