#pragma once

// Registers the concrete view classes (text, line, shape, check box,
// gradient, barcode, rich text, the dot-matrix objects and the stand-ins for
// OLE, chart and cross-tab objects) by name, so that stored objects can be
// created from their class names. Safe to call more than once.
void frxRegisterViewClasses();
