#pragma once

// Horizontal and vertical placement of text (also of a barcode's growth).
enum class TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum class TfrxVAlign { vaTop, vaBottom, vaCenter };
