#pragma once

// Registers the classes of the report object model (bands, pages, picture
// view, sub-report, style item) by name, so that stored objects can be
// created from their class names. Safe to call more than once.
void frxRegisterModelClasses();
