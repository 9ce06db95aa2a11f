#pragma once

// Qt looks for the session's runtime folder ($XDG_RUNTIME_DIR) while it
// starts its platform layer. Outside a desktop session (scripts, services,
// containers) the variable is unset; Qt then falls back on a folder of its
// own under /tmp and complains on stderr. This gives the process such a
// folder beforehand: <temp>/runtime-<uid>, made private to the user. A
// folder of that name that is not the user's, or not private, is left alone
// and the variable stays unset.
void frxProvideRuntimeDir();
