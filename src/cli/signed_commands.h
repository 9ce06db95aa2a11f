#pragma once

#include <QStringList>

// The subcommands on signed reports, run through the verification library's
// automation object (ProgID "AEATFACT.AeatFactCtl"): the registered library,
// or before it is registered the "aeatfact.dll" that came with the program
// (beside it, or in lib/visor-fp3 of an installed one).
namespace cli {

// verify FILE.fp3f64 -o OUT.fp3 [--ca CAFILE]: prints the result text; exit
// status 0 for "00", 1 for any other code, 2 on a usage error.
int VerifyCommand(const QStringList& Words);
// sign FILE.fp3 --cert CERT.pem --key KEY.pem -o OUT.fp3f64: the same for
// FIRMA.
int SignCommand(const QStringList& Words);

}  // namespace cli
