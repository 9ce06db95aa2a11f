#pragma once

#include <QString>
#include <QStringList>

// Signed prepared reports: the Base64 text (any line wrapping) of a DER CMS
// SignedData that encloses the report's bytes.
//
// Both operations return a result text: a two-character code followed by
// the signer's data on success ("00") or a Spanish error text. They never
// throw and never write a partial destination: the output goes to a
// temporary file in the destination's folder that replaces the destination
// only once it is complete, so on any failure an existing destination stays
// as it was.

// Result codes; TSignCode's value is the code's number.
enum class TSignCode {
  Ok = 0,              // "00" verified (or signed); signer's data follow
  Unreadable = 1,      // the source cannot be read, or is too large
  NotSigned = 2,       // not Base64, not a CMS SignedData, or no report inside
  ContentChanged = 3,  // the content does not match the signature
  Untrusted = 4,       // no chain from the signer to a trusted authority
  OutOfDate = 5,       // a certificate has expired or is not valid yet
  NotWritable = 6,     // the destination cannot be written
  BadCredentials = 7,  // the signing certificate or key cannot be used
  BadCAFile = 8,       // a file of trusted authorities cannot be read
  Failed = 9,          // the cryptographic library failed otherwise
};

// Larger sources are refused (code 01): what a signed file may hold is read
// whole into memory, with a copy or two while it is decoded.
inline constexpr qint64 kMaxSignedFileSize = 512LL << 20;
// The largest report FIRMA signs, so that its output stays readable by
// VERIFICA (Base64 grows it by a third, line ends and certificates add a
// little more).
inline constexpr qint64 kMaxReportToSign = 368LL << 20;

// The two characters of Code.
QString SignCodeText(TSignCode Code);
// The result text for Code: its two characters, its Spanish text and, after
// ": ", Detail (for "00", Detail alone: the signer's data).
QString SignResult(TSignCode Code, const QString& Detail = {});

// Verifies Source and writes the enclosed report to Destination. The
// signature must match the content and every signer's certificate must
// chain, valid now, to an authority the system trusts or one of the PEM
// files CAFiles names (empty names are skipped).
QString VerifySignedReport(const QString& Source, const QString& Destination, const QStringList& CAFiles);

// Signs the report Source into Destination (Base64 in lines of 76
// characters). Credentials names either one PEM file holding the
// certificate and its unencrypted private key, or two files as
// "CERT.pem;KEY.pem"; further certificates in the certificate file travel
// with the signature as its chain. The certificate is not checked for
// trust or dates: the verifier decides.
QString SignReport(const QString& Source, const QString& Credentials, const QString& Destination);
