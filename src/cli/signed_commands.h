#pragma once

#include <QStringList>

// The subcommands on signed reports, run through the verification library's
// automation object (ProgID "AEATFACT.AeatFactCtl"): the registered library,
// or before it is registered the "aeatfact.dll" that came with the program
// (beside it, or in lib/visor-fp3 of an installed one).
namespace cli {

// verify FILE.fp3f64 -o OUT.fp3 [--ca CAFILE]: the result line on stdout
// when it verifies; otherwise ESignedRefused with the library's text.
int VerifyCommand(const QStringList& Words);
// sign FILE.fp3 --cert CERT.pem --key KEY.pem -o OUT.fp3f64: the same for
// FIRMA.
int SignCommand(const QStringList& Words);

// Verifies Source into the report file Destination, trusting CAFile as well
// when it is not empty; ESignedRefused when it does not verify.
void VerifySignedReport(const QString& Source, const QString& Destination, const QString& CAFile);

}  // namespace cli
