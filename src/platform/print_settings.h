#pragma once

// How a sheet lies: standing (taller than wide) or lying.
enum class TPrinterOrientation { poPortrait, poLandscape };

// Duplex printing: a report page's own setting and the job's override.
enum class TfrxDuplexMode { dmNone, dmVertical, dmHorizontal, dmSimplex };
