/*
 * Verifies and produces Base64-encoded CMS SignedData reports with OpenSSL, and reports every
 * outcome as a result text: the two-digit code from SignCodeText, then a Spanish message and an
 * optional detail. VerifySignedReport and SignReport both run inside Guarded, which empties
 * OpenSSL's error queue before and after each call, so LastReason reads only the current call's
 * errors. Verification reads the file within a size limit, strips blanks, decodes Base64 and then
 * DER, checks the signature and then the signers' trust, and writes the embedded report only after
 * every check has passed. Signing loads a PEM certificate, key and chain, signs the report, and
 * writes Base64 in lines of 76 characters.
 */
#include "aeatfact/signed_report.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <ctime>
#include <memory>
#include <new>

namespace {

// --- OpenSSL objects owned by unique_ptr ---

template <auto Free>
struct TFreeWith {
  // One deleter type wraps any OpenSSL free function, so each unique_ptr alias below frees its
  // object with the matching call.
  template <class T>
  void operator()(T* Object) const {
    Free(Object);
  }
};
using TBio = std::unique_ptr<BIO, TFreeWith<BIO_free_all>>;
using TCms = std::unique_ptr<CMS_ContentInfo, TFreeWith<CMS_ContentInfo_free>>;
using TX509 = std::unique_ptr<X509, TFreeWith<X509_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TFreeWith<EVP_PKEY_free>>;
using TStore = std::unique_ptr<X509_STORE, TFreeWith<X509_STORE_free>>;
using TStoreCtx = std::unique_ptr<X509_STORE_CTX, TFreeWith<X509_STORE_CTX_free>>;
using TBignum = std::unique_ptr<BIGNUM, TFreeWith<BN_free>>;
// A stack that owns its certificates, and one that only lists them.
struct TFreeCertificates {
  // Frees each certificate and then the stack, for stacks that hold their own references, such as
  // those from CMS_get1_certs.
  void operator()(STACK_OF(X509) * Stack) const { sk_X509_pop_free(Stack, X509_free); }
};
struct TFreeList {
  // Frees only the stack, for stacks whose certificates belong to another object, such as the CMS
  // structure behind CMS_get0_signers.
  void operator()(STACK_OF(X509) * Stack) const { sk_X509_free(Stack); }
};
using TCertificates = std::unique_ptr<STACK_OF(X509), TFreeCertificates>;
using TCertificateList = std::unique_ptr<STACK_OF(X509), TFreeList>;

}  // namespace

QString SignCodeText(TSignCode Code) {
  // Pads the code's number to two decimal digits: code 3 gives "03", so every result starts with
  // exactly two digits.
  return QStringLiteral("%1").arg(static_cast<int>(Code), 2, 10, QLatin1Char('0'));
}

QString SignResult(TSignCode Code, const QString& Detail) {
  // The table is indexed by the code's number, so its entries follow the codes' order; the entry
  // at index 0 has no text.
  static const char* const kTexts[] = {
      "",
      "No se puede leer el fichero",
      "El fichero no está en Base64 o no contiene un informe firmado (CMS SignedData)",
      "El contenido del fichero no coincide con la firma",
      "El certificado del firmante no es de confianza",
      "El certificado está caducado o todavía no es válido",
      "No se puede escribir el fichero destino",
      "No se puede usar el certificado o la clave privada",
      "No se puede leer el fichero de autoridades de certificación",
      "Error de la librería criptográfica",
  };
  QString text = QString::fromUtf8(kTexts[static_cast<int>(Code)]);
  // The ": " separator appears only between a message and a detail. Entry 0 with the detail
  // "CN=Ana" gives "00CN=Ana", and entry 1 with no detail gives "01No se puede leer el fichero".
  if (!Detail.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + Detail;
  return SignCodeText(Code) + text;
}

namespace {

// The reason OpenSSL gave last, for texts that name what went wrong.
int LastReason() { return ERR_GET_REASON(ERR_peek_last_error()); }

QString Quoted(const QString& Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }

// --- reading and writing ---

// The whole file into Bytes, or false and the reason. Reads in pieces up
// to the limit, since a device or a pipe tells no size beforehand.
bool ReadBounded(const QString& FileName, qint64 Limit, QByteArray& Bytes, QString& Why) {
  QFile file(FileName);
  // Directories are refused explicitly, with the same reason as a file that cannot be opened.
  if (QFileInfo(FileName).isDir() || !file.open(QIODevice::ReadOnly)) {
    Why = Quoted(FileName) + QStringLiteral(" (no existe o no se puede abrir)");
    return false;
  }
  // A regular file reports its size and is refused here at once; devices and pipes may report 0,
  // so the loop below checks the limit as well.
  if (file.size() > Limit) {
    Why = Quoted(FileName) + QStringLiteral(" (demasiado grande)");
    return false;
  }
  constexpr qint64 kPiece = 1 << 20;
  Bytes.clear();
  // Room for the last, empty read too, so that a regular file is never
  // copied into a larger buffer.
  Bytes.reserve(file.size() + kPiece);
  for (;;) {
    // The limit is checked before every read, so data that takes the total past Limit is caught on
    // the next pass, even when that pass would have reached the end.
    if (Bytes.size() > Limit) {
      Why = Quoted(FileName) + QStringLiteral(" (demasiado grande)");
      return false;
    }
    const qsizetype had = Bytes.size();
    // The buffer grows by a whole piece, the read fills the new tail, and the buffer then shrinks
    // back to what arrived; a read of 0 bytes marks the end.
    Bytes.resize(had + kPiece);
    const qint64 got = file.read(Bytes.data() + had, kPiece);
    if (got < 0) {
      Why = Quoted(FileName) + QStringLiteral(" (error de lectura)");
      return false;
    }
    Bytes.resize(had + got);
    if (got == 0) return true;
  }
}

// Writes Bytes to FileName through a temporary file in the same folder that
// replaces FileName only once complete.
bool WriteWhole(const QString& FileName, const char* Bytes, qint64 Size) {
  if (FileName.isEmpty()) return false;
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(Bytes, Size) != Size) {
    // The temporary file is discarded, so a failed write never replaces FileName.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// --- what the signature says about its signers ---

QString BioText(BIO* Bio) {
  char* data = nullptr;
  // A memory BIO's data carries no terminating NUL, so the length it reports bounds the text.
  const long size = BIO_get_mem_data(Bio, &data);
  return QString::fromUtf8(data, static_cast<qsizetype>(size));
}

// "CN=Ana,O=Pruebas,C=ES", UTF-8 characters kept as they are.
QString NameText(const X509_NAME* Name) {
  const TBio bio(BIO_new(BIO_s_mem()));
  // The flags give RFC 2253 order and separators but do not escape bytes above 0x7F. A negative
  // print result means failure and gives an empty text.
  if (!bio || X509_NAME_print_ex(bio.get(), Name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return {};
  return BioText(bio.get());
}

QString SerialText(const X509* Certificate) {
  // The serial number is converted to a BIGNUM and printed in hexadecimal; the buffer from
  // BN_bn2hex is returned with OPENSSL_free.
  const TBignum number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(Certificate), nullptr));
  if (!number) return {};
  char* hex = BN_bn2hex(number.get());
  if (!hex) return {};
  const QString text = QString::fromLatin1(hex);
  OPENSSL_free(hex);
  return text;
}

// "2026-12-17 13:29:38 UTC", empty for a time that does not read.
QString TimeText(const ASN1_TIME* Time) {
  struct tm parts {};
  // The time, whether UTCTime or GeneralizedTime, is read into broken-down UTC time; a time that
  // does not parse gives an empty text.
  if (!Time || ASN1_TIME_to_tm(Time, &parts) != 1) return {};
  char text[64];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts) == 0) return {};
  return QString::fromLatin1(text);
}

QString SigningTime(CMS_SignerInfo* Signer) {
  // Takes the first signingTime attribute, searching from the start; a signer without one gives an
  // empty text.
  const int index = CMS_signed_get_attr_by_NID(Signer, NID_pkcs9_signingTime, -1);
  if (index < 0) return {};
  const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(Signer, index), 0);
  if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) return {};
  // Both accepted types are ASN1_STRINGs, so the utctime member of the union reads either one.
  return TimeText(value->value.utctime);
}

// Each signer's subject, serial number and signing time; signers apart by
// " / ".
QString SignerData(CMS_ContentInfo* Cms) {
  QStringList signers;
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(Cms);
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
    CMS_SignerInfo* info = sk_CMS_SignerInfo_value(infos, i);
    X509* certificate = nullptr;
    // Only the signer's certificate is asked for; a signer info without one is left out of the
    // text.
    CMS_SignerInfo_get0_algs(info, nullptr, &certificate, nullptr, nullptr);
    if (!certificate) continue;
    QString text =
        NameText(X509_get_subject_name(certificate)) + QStringLiteral("; Número de serie: ") + SerialText(certificate);
    const QString time = SigningTime(info);
    if (!time.isEmpty()) text += QStringLiteral("; Fecha de firma: ") + time;
    signers << text;
  }
  return signers.join(QStringLiteral(" / "));
}

// --- verification ---

// The trusted authorities: the system's and those of CAFiles.
TStore TrustedAuthorities(const QStringList& CAFiles, QString& Failure) {
  TStore store(X509_STORE_new());
  // The system's default certificate locations are always part of the store; if they cannot be set
  // up, the result is a library error.
  if (!store || X509_STORE_set_default_paths(store.get()) != 1) {
    Failure = SignResult(TSignCode::Failed);
    return nullptr;
  }
  for (const QString& file : CAFiles) {
    // An empty name stands for no file. Any other name must be a regular file that loads, or
    // verification stops with BadCAFile naming that file.
    if (file.isEmpty()) continue;
    if (!QFileInfo(file).isFile() || X509_STORE_load_file(store.get(), QFile::encodeName(file).constData()) != 1) {
      Failure = SignResult(TSignCode::BadCAFile, Quoted(file));
      return nullptr;
    }
  }
  return store;
}

// Each signer's certificate must chain to a trusted authority and every
// certificate of the chain must be valid now. Empty when so, else the result.
QString CheckSigners(CMS_ContentInfo* Cms, X509_STORE* Store) {
  const TCertificateList signers(CMS_get0_signers(Cms));
  const TCertificates carried(CMS_get1_certs(Cms));
  // A signature with no signer certificate to check is reported as untrusted, never accepted.
  if (!signers || sk_X509_num(signers.get()) == 0) return SignResult(TSignCode::Untrusted);
  for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
    X509* signer = sk_X509_value(signers.get(), i);
    const TStoreCtx context(X509_STORE_CTX_new());
    // The carried certificates serve as untrusted intermediates, and the "smime_sign" defaults set
    // the purpose for S/MIME signing.
    if (!context || X509_STORE_CTX_init(context.get(), Store, signer, carried.get()) != 1 ||
        X509_STORE_CTX_set_default(context.get(), "smime_sign") != 1)
      return SignResult(TSignCode::Failed);
    // Every signer must verify; the first one that fails decides the result.
    if (X509_verify_cert(context.get()) == 1) continue;
    const int error = X509_STORE_CTX_get_error(context.get());
    const X509* culprit = X509_STORE_CTX_get_current_cert(context.get());
    // The certificate where the chain broke, or the signer itself when the context names none.
    if (!culprit) culprit = signer;
    const QString subject = NameText(X509_get_subject_name(culprit));
    // Date errors are told apart so that the result can show the certificate's period from
    // notBefore to notAfter; any other chain error is Untrusted.
    if (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID)
      return SignResult(TSignCode::OutOfDate, subject + QStringLiteral(" (válido del ") +
                                                  TimeText(X509_get0_notBefore(culprit)) + QStringLiteral(" al ") +
                                                  TimeText(X509_get0_notAfter(culprit)) + QLatin1Char(')'));
    return SignResult(TSignCode::Untrusted, subject);
  }
  return {};
}

QString Verify(const QString& Source, const QString& Destination, const QStringList& CAFiles) {
  QByteArray bytes;
  QString why;
  if (!ReadBounded(Source, kMaxSignedFileSize, bytes, why)) return SignResult(TSignCode::Unreadable, why);

  // Line breaks and blanks may fall anywhere in the Base64 text; anything
  // else outside its alphabet is an error.
  char* kept = bytes.data();
  // Compacts in place, with kept trailing the read position: "ab c\nd" becomes "abcd", and the
  // array is then cut to the kept length.
  for (const char c : std::as_const(bytes))
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') *kept++ = c;
  bytes.truncate(kept - bytes.data());
  // Strict decoding: any character outside the Base64 alphabet or bad padding yields no value, and
  // an empty result counts as not signed too.
  auto decoded = QByteArray::fromBase64Encoding(std::move(bytes), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || (*decoded).isEmpty()) return SignResult(TSignCode::NotSigned);

  TCms cms;
  {
    const QByteArray der = std::move(*decoded);
    auto* next = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i moves next past the bytes it parsed, and the check below compares that position with the
    // end of the buffer.
    cms.reset(d2i_CMS_ContentInfo(nullptr, &next, static_cast<long>(der.size())));
    // Bytes after the structure mean a damaged or doctored file.
    if (!cms || next != reinterpret_cast<const unsigned char*>(der.constData()) + der.size())
      return SignResult(TSignCode::NotSigned);
  }
  // Any content type other than SignedData is refused.
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return SignResult(TSignCode::NotSigned);
  // A detached signature carries no report to write, so it is refused with a note.
  ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
  if (!content || !*content)
    return SignResult(TSignCode::NotSigned, QStringLiteral("la firma no incluye el informe (firma separada)"));

  // The signature over the content first; the signers' trust after.
  if (CMS_verify(cms.get(), nullptr, nullptr, nullptr, nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
    // This step checks the signature alone, with signer trust skipped and the content compared as
    // binary. OpenSSL's last reason picks the code, and any reason not listed means the content
    // does not match the signature.
    switch (LastReason()) {
      case CMS_R_SIGNER_CERTIFICATE_NOT_FOUND:
        return SignResult(TSignCode::Untrusted, QStringLiteral("el fichero no trae el certificado del firmante"));
      case CMS_R_NO_SIGNERS:
      case CMS_R_NO_CONTENT:
        return SignResult(TSignCode::NotSigned);
      case ERR_R_MALLOC_FAILURE:
        return SignResult(TSignCode::Failed);
      default:
        return SignResult(TSignCode::ContentChanged);
    }
  }
  QString failure;
  // Authorities are loaded only after the signature holds, so a file with a bad signature never
  // reads the CA files.
  const TStore store = TrustedAuthorities(CAFiles, failure);
  if (!store) return failure;
  failure = CheckSigners(cms.get(), store.get());
  if (!failure.isEmpty()) return failure;

  const ASN1_OCTET_STRING* report = *content;
  // The destination is written only after every check has passed; every earlier return leaves it
  // unwritten.
  if (!WriteWhole(Destination, reinterpret_cast<const char*>(ASN1_STRING_get0_data(report)),
                  ASN1_STRING_length(report)))
    return SignResult(TSignCode::NotWritable, Quoted(Destination));
  // A success carries the signers' subjects, serial numbers and signing times as its detail.
  return SignResult(TSignCode::Ok, SignerData(cms.get()));
}

// --- signing ---

// Keys are never asked for a passphrase: a program that signs in a batch
// has no one to ask.
int NoPassphrase(char*, int, int, void*) { return 0; }

QString Sign(const QString& Source, const QString& Credentials, const QString& Destination) {
  QByteArray report;
  QString why;
  // A report to sign has its own size limit, kMaxReportToSign.
  if (!ReadBounded(Source, kMaxReportToSign, report, why)) return SignResult(TSignCode::Unreadable, why);

  QString certificateFile = Credentials, keyFile = Credentials;
  const qsizetype separator = Credentials.indexOf(QLatin1Char(';'));
  // A name that is an existing file holds both the certificate and the key. Otherwise
  // "a.pem;b.key" splits at the first ';' into "a.pem" and "b.key".
  if (!QFileInfo(Credentials).isFile() && separator >= 0) {
    certificateFile = Credentials.left(separator);
    keyFile = Credentials.mid(separator + 1);
  }
  const TBio certificates(BIO_new_file(QFile::encodeName(certificateFile).constData(), "r"));
  const TX509 certificate(certificates ? PEM_read_bio_X509(certificates.get(), nullptr, NoPassphrase, nullptr)
                                       : nullptr);
  const TBio keys(BIO_new_file(QFile::encodeName(keyFile).constData(), "r"));
  const TKey key(keys ? PEM_read_bio_PrivateKey(keys.get(), nullptr, NoPassphrase, nullptr) : nullptr);
  // The key must match the certificate; a file that cannot be opened or read, or a key that does
  // not match, is reported as unusable credentials.
  if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1)
    return SignResult(TSignCode::BadCredentials, Quoted(Credentials));
  // The rest of the certificate file is the chain up to the authority.
  TCertificates chain(sk_X509_new_null());
  if (!chain) return SignResult(TSignCode::Failed);
  // Reading goes on in the same BIO after the first certificate, so every further certificate in
  // the file joins the chain, in file order.
  while (X509* next = PEM_read_bio_X509(certificates.get(), nullptr, NoPassphrase, nullptr))
    if (!sk_X509_push(chain.get(), next)) {
      X509_free(next);
      return SignResult(TSignCode::Failed);
    }
  // Reading to the end leaves the error from the final, failed PEM read in the queue; clearing it
  // keeps it out of later reasons.
  ERR_clear_error();

  const TBio content(BIO_new_mem_buf(report.constData(), static_cast<int>(report.size())));
  // CMS_BINARY signs the report's bytes unchanged, matching the binary check in Verify.
  const TCms cms(content ? CMS_sign(certificate.get(), key.get(), chain.get(), content.get(), CMS_BINARY) : nullptr);
  if (!cms) return SignResult(TSignCode::Failed);
  report = QByteArray();
  // The first call only measures the encoding; the second writes it and moves end, and any size
  // that differs is a failure.
  const int size = i2d_CMS_ContentInfo(cms.get(), nullptr);
  if (size <= 0) return SignResult(TSignCode::Failed);
  QByteArray der(size, Qt::Uninitialized);
  auto* end = reinterpret_cast<unsigned char*>(der.data());
  if (i2d_CMS_ContentInfo(cms.get(), &end) != size) return SignResult(TSignCode::Failed);

  const QByteArray base64 = der.toBase64();
  der = QByteArray();
  constexpr qsizetype kLine = 76;
  QByteArray text;
  // One newline for each started line of 76: 100 Base64 characters give lines of 76 and 24 plus
  // two newlines, 102 bytes, which is exactly what is reserved.
  text.reserve(base64.size() + base64.size() / kLine + 1);
  for (qsizetype at = 0; at < base64.size(); at += kLine)
    text.append(QByteArrayView(base64).sliced(at, std::min(kLine, base64.size() - at))).append('\n');
  if (!WriteWhole(Destination, text.constData(), text.size()))
    return SignResult(TSignCode::NotWritable, Quoted(Destination));
  return SignResult(TSignCode::Ok, SignerData(cms.get()));
}

// OpenSSL keeps its errors per thread; a call starts with none, so that the
// reason read after a failure is this call's, and leaves none behind.
template <class Operation>
QString Guarded(Operation&& Run) {
  ERR_clear_error();
  QString result;
  try {
    result = Run();
  } catch (const std::bad_alloc&) {
    result = SignResult(TSignCode::Failed, QStringLiteral("memoria insuficiente"));
  }
  ERR_clear_error();
  return result;
}

}  // namespace

QString VerifySignedReport(const QString& Source, const QString& Destination, const QStringList& CAFiles) {
  return Guarded([&] { return Verify(Source, Destination, CAFiles); });
}

QString SignReport(const QString& Source, const QString& Credentials, const QString& Destination) {
  return Guarded([&] { return Sign(Source, Credentials, Destination); });
}
