// The verification library against OpenSSL's own command: each reads what
// the other signs.

#include "run_program.h"
#include "signed_test_support.h"

namespace {

TRun OpenSsl(const QStringList& Args) { return RunProgram("openssl", Args); }

}  // namespace

using OpenSslPeer = TSignedTest;

// Each case signs the sample report with openssl's cms command and Base64-encodes the DER. The
// result goes to VERIFICA, with the test authority set as CAFile, and the first two characters of
// its result are the status code. With -nodetach the report is carried inside the signature and
// "00" is expected. Without it the signature is detached and "02" is expected.
TEST_F(OpenSslPeer, ReportSignedByOpenSslVerifies) {
  const struct {
    const char* Name;
    QStringList Sign;
    const char* Code;
  } cases[] = {
      {"enclosed", {"-nodetach"}, "00"},
      // A detached signature carries no report to write.
      {"detached", {}, "02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun sign =
        OpenSsl(QStringList{"cms", "-sign", "-binary", "-outform", "DER", "-in", Path("report.fp3"), "-signer",
                            Pki.Certificate("signer"), "-inkey", Pki.Key("signer"), "-out", Path("s.der")} +
                c.Sign);
    ASSERT_EQ(sign.Exit, 0) << sign.Out.toStdString();
    const TRun encode = OpenSsl({"base64", "-in", Path("s.der"), "-out", Path("s.fp3f64")});
    ASSERT_EQ(encode.Exit, 0) << encode.Out.toStdString();
    const TAutomationRef library = Library();
    library->Set("CAFile", Pki.Certificate("ca"));
    const QString result = library->Call("VERIFICA", {Path("s.fp3f64"), Path("out.fp3")}).toString();
    EXPECT_EQ(result.left(2), c.Code) << result.toStdString();
    // Only a success writes a file, so only then is it compared byte for byte with the sample and
    // the signer's name looked for in the result.
    if (result.startsWith("00")) {
      EXPECT_EQ(ReadAll(Path("out.fp3")), SampleReport());
      EXPECT_TRUE(result.contains("CN=Ana Firmante Pérez")) << result.toStdString();
    }
  }
}

// The reverse direction. The library's signed Base64 file is decoded by openssl and verified
// against the test authority, which must give back the sample report unchanged.
TEST_F(OpenSslPeer, OpenSslVerifiesWhatFirmaSigns) {
  SignSample("signer", "s.fp3f64");
  ASSERT_EQ(OpenSsl({"base64", "-d", "-in", Path("s.fp3f64"), "-out", Path("s.der")}).Exit, 0);
  const TRun trusted = OpenSsl({"cms", "-verify", "-binary", "-inform", "DER", "-in", Path("s.der"), "-CAfile",
                                Pki.Certificate("ca"), "-out", Path("out.fp3")});
  EXPECT_EQ(trusted.Exit, 0) << trusted.Out.toStdString();
  EXPECT_EQ(ReadAll(Path("out.fp3")), SampleReport());
  // The peer does check: another authority does not vouch for the signer.
  const TRun untrusted = OpenSsl({"cms", "-verify", "-binary", "-inform", "DER", "-in", Path("s.der"), "-CAfile",
                                  Pki.Certificate("other-ca"), "-out", Path("other.fp3")});
  EXPECT_NE(untrusted.Exit, 0) << untrusted.Out.toStdString();
}
