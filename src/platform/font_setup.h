#pragma once

// Makes the fonts that reports name available: the Windows font folder
// that the distribution ships for compatibility (Tahoma, MS Sans Serif,
// Wingdings, Symbol) joins the fonts the program sees, and Arial, Times New
// Roman and Courier New resolve to their metric-compatible faces. Call once
// at start-up, before the first font is used; a face that is missing falls
// back to the desktop's default without failure.
void frxSetUpFonts();
