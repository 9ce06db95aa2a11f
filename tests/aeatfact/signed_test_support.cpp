/*
 * Builds a small test PKI with OpenSSL and a base fixture for signing tests. TTestPki::Make
 * creates a P-256 key and a certificate signed by a named issuer, writes both as PEM into the
 * folder, and keeps them in FIdentities so that later certificates can be issued by them. An
 * issuer must therefore be made before any certificate that names it. TSignedTest points the
 * settings folder at a temporary directory, makes six certificates in a work folder, and writes
 * the sample report there for SignSample to sign through the library's FIRMA call.
 */
#include "signed_test_support.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <QFile>
#include <functional>

#include "aeatfact/aeatfact_names.h"

// Owns one key and certificate pair and frees both when the map entry or a half-built identity is
// destroyed.
struct TTestPki::TIdentity {
  EVP_PKEY* Key = nullptr;
  X509* Certificate = nullptr;
  ~TIdentity() {
    X509_free(Certificate);
    EVP_PKEY_free(Key);
  }
};

namespace {

void AddExtension(X509* Certificate, X509* Issuer, int Nid, const char* Value) {
  X509V3_CTX context;
  // The issuer and subject are passed so that extension values that refer to either certificate
  // can be resolved.
  X509V3_set_ctx(&context, Issuer, Certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, Nid, Value);
  // A failed ASSERT here only returns from this helper: the failure is recorded, but Make goes on.
  ASSERT_NE(extension, nullptr) << Value;
  X509_add_ext(Certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

void WritePem(const QString& FileName, const std::function<int(BIO*)>& Write) {
  BIO* bio = BIO_new_file(QFile::encodeName(FileName).constData(), "w");
  ASSERT_NE(bio, nullptr) << FileName.toStdString();
  // The PEM writers return 1 on success, so any other value fails the test without stopping it.
  EXPECT_EQ(Write(bio), 1);
  BIO_free(bio);
}

}  // namespace

TTestPki::TTestPki(const QString& Folder) : FFolder(Folder) {}

TTestPki::~TTestPki() = default;

void TTestPki::Make(const QString& Name, const QString& CommonName, const QString& Issuer, int FromDays, int ToDays,
                    bool Authority, long Serial) {
  auto identity = std::make_unique<TIdentity>();
  // An early ASSERT return leaves this identity out of FIdentities, and the unique_ptr frees it.
  identity->Key = EVP_EC_gen("P-256");
  ASSERT_NE(identity->Key, nullptr);
  X509* certificate = identity->Certificate = X509_new();
  // Version fields are zero-based, so 2 marks an X.509 v3 certificate, which the extensions below
  // need.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), Serial);
  X509_NAME* subject = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(subject, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("ES"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Pruebas"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(CommonName.toUtf8().constData()), -1, -1, 0);
  // A self-signed certificate signs with its own key. Otherwise at() throws if Issuer has not been
  // made yet.
  const TIdentity& issuer = Issuer == Name ? *identity : *FIdentities.at(Issuer);
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer.Certificate));
  // Days become seconds from now: FromDays -10 gives a notBefore of 864000 seconds in the past.
  X509_gmtime_adj(X509_getm_notBefore(certificate), static_cast<long>(FromDays) * 86400);
  X509_gmtime_adj(X509_getm_notAfter(certificate), static_cast<long>(ToDays) * 86400);
  X509_set_pubkey(certificate, identity->Key);
  if (Authority) {
    AddExtension(certificate, issuer.Certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, issuer.Certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(certificate, issuer.Certificate, NID_key_usage, "critical,digitalSignature,nonRepudiation");
  }
  ASSERT_GT(X509_sign(certificate, issuer.Key, EVP_sha256()), 0);
  WritePem(Certificate(Name), [&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
  WritePem(Key(Name), [&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, identity->Key, nullptr, nullptr, 0, nullptr, nullptr);
  });
  // The identity is stored only after both files are written, so a later Make can use it as an
  // issuer.
  FIdentities[Name] = std::move(identity);
}

QString TTestPki::Certificate(const QString& Name) const { return FFolder + '/' + Name + ".pem"; }

QString TTestPki::Key(const QString& Name) const { return FFolder + '/' + Name + ".key"; }

QByteArray SampleReport() {
  static const char kBytes[] =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<preparedreport><previewpages>"
      "<page0 ld=\"0\"/></previewpages></preparedreport>\n\xc3\xb1\x00\r\r\n";
  // Subtracting 1 drops only the zero the literal appends, and keeps the zero written inside the
  // text.
  return QByteArray(kBytes, sizeof kBytes - 1);
}

QByteArray ReadAll(const QString& FileName) {
  QFile file(FileName);
  // A failed open is recorded but does not end the test.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FileName.toStdString();
  return file.readAll();
}

void WriteAll(const QString& FileName, const QByteArray& Bytes) {
  QFile file(FileName);
  // ASSERT returns from WriteAll, so nothing is written when the file cannot be opened.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << FileName.toStdString();
  file.write(Bytes);
}

TSignedTest::TSignedTest() {
  // The environment is set first, so that nothing the test does later sees the user's real
  // configuration.
  qputenv("XDG_CONFIG_HOME", Settings.path().toUtf8());
  // Each issuer is made before the certificates it signs: "ca" before "signer", "expired" and
  // "future", and "other-ca" before "stranger".
  Pki.Make("ca", "Autoridad de Pruebas", "ca", -10, 3650, true, 1);
  Pki.Make("signer", "Ana Firmante Pérez", "ca", -1, 365, false, 0x1234);
  Pki.Make("expired", "Caducado", "ca", -400, -35, false, 2);
  Pki.Make("future", "Futuro", "ca", 30, 400, false, 3);
  Pki.Make("other-ca", "Otra Autoridad", "other-ca", -10, 3650, true, 1);
  Pki.Make("stranger", "Desconocido", "other-ca", -1, 365, false, 4);
  WriteAll(Path("report.fp3"), SampleReport());
}

TAutomationRef TSignedTest::Library() {
  return CreateOleObjectFromLibrary(AEATFACT_LIBRARY, QString::fromLatin1(kAeatFactProgID));
}

QString TSignedTest::SignSample(const QString& Signer, const QString& Name) {
  // A result that starts with "00" counts as success. The output path is returned even when the
  // call failed.
  const QString result = Library()->Call("FIRMA", {Path("report.fp3"), Pki.Credentials(Signer), Path(Name)}).toString();
  EXPECT_TRUE(result.startsWith("00")) << result.toStdString();
  return Path(Name);
}
