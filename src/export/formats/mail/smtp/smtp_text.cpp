/*
 * Text helpers for the mail client: Base64 both ways, splitting recipient lists, taking the domain
 * or bare address out of an address, RFC 2047 header words and addresses, RFC 5322 dates, MIME
 * types of attachments and the texts of socket error codes. Nothing keeps state between calls
 * apart from read-only tables and the shared MIME database.
 */
#include "export/formats/mail/smtp/smtp_text.h"

#include <QMimeDatabase>
#include <QTimeZone>
#include <array>
#include <utility>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Code 0 is not a blank, so a NUL ends no part.
bool IsBlank(QChar C) { return C.unicode() >= 1 && C.unicode() <= ' '; }

}  // namespace

QByteArray Base64Encode(const QByteArray& Data) { return Data.toBase64(); }

// Packs each character's 6-bit value into bits and emits three bytes per four characters; the
// lookup table is rebuilt on every call.
QByteArray Base64Decode(const QByteArray& Text) {
  QByteArray text = Text;
  while (text.endsWith('=')) text.chop(1);
  // Zero-filled, so any character outside the alphabet reads as 0, the same value as 'A'.
  std::array<int, 256> value{};
  for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
  QByteArray out;
  out.reserve(text.size() * 3 / 4);
  quint32 bits = 0;
  int count = 0;
  for (const char c : std::as_const(text)) {
    bits = (bits << 6) | quint32(value[static_cast<unsigned char>(c)]);
    if (++count == 4) {
      out.append(char(bits >> 16)).append(char(bits >> 8)).append(char(bits));
      bits = 0;
      count = 0;
    }
  }
  // A last group of two or three characters holds one or two bytes.
  if (count == 2) out.append(char(bits >> 4));
  // Two characters carry 12 bits, whose top 8 make the byte; three carry 18 bits, whose top 16
  // make two bytes. A single leftover character yields nothing.
  if (count == 3) out.append(char(bits >> 10)).append(char(bits >> 2));
  return out;
}

// Scans once with index i: skip leading blanks, read a part, skip blanks, then stop at the end,
// step over a comma, or, with no comma, read the next part at once, so blank-separated addresses
// split too. Empty or all-blank text gives an empty list.
QStringList SplitRecipients(const QString& Text) {
  QStringList parts;
  qsizetype i = 0;
  const qsizetype n = Text.size();
  while (i < n && IsBlank(Text[i])) ++i;
  if (i >= n) return parts;
  while (true) {
    QString part;
    if (Text[i] == '"') {
      ++i;
      while (i < n) {
        if (Text[i] == '"') {
          // Example: "a""b" in quotes reads as a"b; a quote that never closes runs the part to the
          // end of the text.
          if (i + 1 < n && Text[i + 1] == '"') {
            part += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        part += Text[i++];
      }
    } else {
      const qsizetype start = i;
      while (i < n && Text[i] != ',' && !IsBlank(Text[i])) ++i;
      part = Text.mid(start, i - start);
    }
    parts << part;
    while (i < n && IsBlank(Text[i])) ++i;
    if (i >= n) break;
    // After a comma and its blanks the loop reads the next part; a second comma there stops the
    // unquoted scan at once and yields an empty part.
    if (Text[i] == ',') {
      ++i;
      // A comma at the very end leaves one more, empty, part.
      if (i >= n) {
        parts << QString();
        break;
      }
      while (i < n && IsBlank(Text[i])) ++i;
      if (i >= n) break;
    }
  }
  return parts;
}

QString SenderDomain(const QString& S) {
  const qsizetype at = S.indexOf('@');
  return at < 0 ? S : S.mid(at + 1);
}

// Walks left and right from the first "@" until a blank, an angle bracket or either end of S.
QString BareAddress(const QString& S) {
  const qsizetype at = S.indexOf('@');
  if (at < 0) return {};
  const auto Stop = [](QChar C) { return C == '<' || C == '>' || IsBlank(C); };
  qsizetype first = at;
  while (first > 0 && !Stop(S[first - 1])) --first;
  qsizetype last = at;
  while (last + 1 < S.size() && !Stop(S[last + 1])) ++last;
  return S.mid(first, last - first + 1);
}

// Three cases: "<" before "@" before ">" splits at "<", keeping the brackets; no "@" makes all of
// S the name; otherwise the split falls at the blank nearest before the "@", and text with no
// blank there is bracketed whole with no name.
QString EncodedAddress(const QString& S) {
  QString name;
  QString address;
  const qsizetype lt = S.indexOf('<');
  const qsizetype at = S.indexOf('@');
  const qsizetype gt = S.indexOf('>');
  if (lt >= 0 && at >= 0 && gt >= 0 && lt < at && at < gt) {
    name = S.left(lt);
    address = S.mid(lt);
  } else if (at < 0) {
    name = S;
  } else {
    qsizetype blank = at;
    while (blank > 0 && S[blank - 1] != ' ') --blank;
    if (blank == 0) {
      address = '<' + S + '>';
    } else {
      name = S.left(blank - 1);
      address = '<' + S.mid(blank - 1) + '>';
    }
  }
  return EncodedWord(name) + address;
}

// Example: "Ana" becomes "=?utf-8?B?QW5h?=".
QString EncodedWord(const QString& T) {
  if (T.isEmpty()) return {};
  return QStringLiteral("=?utf-8?B?") + QString::fromLatin1(Base64Encode(T.toUtf8())) + QStringLiteral("?=");
}

// Day and month names come from fixed tables, not the locale, as the header needs the English
// ones; dayOfWeek and month are 1-based, hence the minus one.
QString MailDate(const QDateTime& Time) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDateTime utc = Time.toUTC();
  const QDate d = utc.date();
  const QTime t = utc.time();
  return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 GMT")
      .arg(QLatin1String(kDays[d.dayOfWeek() - 1]))
      .arg(d.day(), 2, 10, QChar('0'))
      .arg(QLatin1String(kMonths[d.month() - 1]))
      .arg(d.year())
      .arg(t.hour(), 2, 10, QChar('0'))
      .arg(t.minute(), 2, 10, QChar('0'))
      .arg(t.second(), 2, 10, QChar('0'));
}

// Matches the extension only, so the file is never opened; the database is built once and shared
// by every call.
QString ContentTypeOf(const QString& Path) {
  static const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(Path, QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

QString SocketErrorText(int Code) {
  static const std::pair<int, const char*> kMessages[] = {
      {500, "Exception occured with astadataset"},
      {501, "Unauthorized remote control attempted"},
      {10004, "Interrupted system call."},
      {10009, "Bad file number."},
      {10013, "Permission denied."},
      {10014, "Bad address."},
      {10022, "Invalid argument."},
      {10024, "Too many open files."},
      {10035, "Operation would block. Check also the DataToSend property of the component (if any)."},
      {10036, "Operation now in progress."},
      {10037, "Operation already in progress."},
      {10038, "Socket operation on non-socket."},
      {10039, "Destination address required."},
      {10040, "Message too long."},
      {10041, "Protocol wrong type for socket."},
      {10042, "Protocol not available."},
      {10043, "Protocol not supported."},
      {10044, "Socket type not supported."},
      {10045, "Operation not supported on socket."},
      {10046, "Protocol family not supported."},
      {10047, "Address family not supported by protocol family."},
      {10048, "Address already in use."},
      {10049, "Address not available."},
      {10050, "Network is down."},
      {10051, "Network is unreachable."},
      {10052, "Net dropped connection or reset."},
      {10053, "Software caused connection abort."},
      {10054, "Connection reset by peer."},
      {10055, "No buffer space available."},
      {10056, "Socket is already connected."},
      {10057, "Socket is not connected."},
      {10058, "Can't send after socket shutdown."},
      {10059, "Too many references, can't splice."},
      {10060, "Connection timed out."},
      {10061, "Connection refused."},
      {10062, "Too many levels of symbolic links."},
      {10063, "File name too long."},
      {10064, "Host is down."},
      {10065, "No route to host."},
      {10066, "Directory not empty."},
      {10067, "Too many processes."},
      {10068, "Too many users."},
      {10069, "Disc Quota Exceeded."},
      {10070, "Stale NFS file handle."},
      {10071, "Too many levels of remote in path."},
      {10091, "Network subsystem is unavailable."},
      {10092, "WINSOCK DLL Version out of range."},
      {10093, "Winsock not loaded yet."},
      {11001, "Host not found."},
      {11002, "Non-authoritative 'Host not found' (try again or check DNS setup)."},
      {11003, "Non-recoverable errors: FORMERR, REFUSED, NOTIMP."},
      {11004, "Valid name, no data record (check DNSsetup)."},
  };
  // A linear search; a code not in the table gives "Unknown error", and no blank precedes the
  // parenthesis, e.g. "Host not found.(11001)".
  const char* message = "Unknown error";
  for (const auto& [code, text] : kMessages)
    if (code == Code) message = text;
  return QString::fromLatin1(message) + '(' + QString::number(Code) + ')';
}

// Removing CR and LF keeps a setting from ending a command or header line early and starting
// another.
QString WithoutLineBreaks(QString Text) {
  Text.remove('\r');
  Text.remove('\n');
  return Text;
}
