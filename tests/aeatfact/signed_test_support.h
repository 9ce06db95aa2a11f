#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "platform/automation.h"

// Certificates for the tests, made with OpenSSL's library: P-256 keys,
// SHA-256 signatures, written as NAME.pem and NAME.key in a folder.
class TTestPki {
 public:
  explicit TTestPki(const QString& Folder);
  ~TTestPki();
  TTestPki(const TTestPki&) = delete;
  TTestPki& operator=(const TTestPki&) = delete;

  // A certificate for CommonName valid from FromDays to ToDays days from
  // now, issued by the certificate called Issuer (itself when Issuer is
  // Name), an authority or not.
  void Make(const QString& Name, const QString& CommonName, const QString& Issuer, int FromDays, int ToDays,
            bool Authority, long Serial);
  QString Certificate(const QString& Name) const;
  QString Key(const QString& Name) const;
  // Certificate and key, as FIRMA takes them.
  QString Credentials(const QString& Name) const { return Certificate(Name) + ';' + Key(Name); }

 private:
  struct TIdentity;
  QString FFolder;
  std::map<QString, std::unique_ptr<TIdentity>> FIdentities;
};

// The prepared report the tests sign: text and bytes that a text-mode
// signature would change (line ends, a zero, a byte above 127).
QByteArray SampleReport();

QByteArray ReadAll(const QString& FileName);
void WriteAll(const QString& FileName, const QByteArray& Bytes);

// A test with its own settings (XDG_CONFIG_HOME in a temporary folder, so
// that the user's real settings are never read or written), a folder of
// certificates: "ca" (an authority), "signer" (issued by ca, serial 0x1234),
// "expired" and "future" (issued by ca, out of their validity), "other-ca"
// and "stranger" (issued by other-ca); and the library's object.
class TSignedTest : public ::testing::Test {
 public:
  // The library's object, loaded from the built library.
  static TAutomationRef Library();

 protected:
  TSignedTest();

  // FIRMA of the sample report with Signer's credentials into a file of the
  // work folder; fails the test when FIRMA does not return "00".
  QString SignSample(const QString& Signer, const QString& Name = "signed.fp3f64");
  QString Path(const QString& Name) const { return Work.filePath(Name); }

  QTemporaryDir Settings, Work;
  TTestPki Pki{Work.path()};
};
