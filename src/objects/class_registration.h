#pragma once

// Registers every class that stored reports name (the report, pages, bands,
// views and the stand-ins of further object kinds), so that objects can be
// created from the class names kept in files. Safe to call more than once.
void frxRegisterClasses();
