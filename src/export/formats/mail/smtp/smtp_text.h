#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The text operations of the mail client: addresses, header words, dates,
// Base64 and socket error texts.

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
QByteArray Base64Encode(const QByteArray& Data);
// Drops trailing "=" and reads any character outside the alphabet as 0, so
// that settings written by older versions always decode to something.
QByteArray Base64Decode(const QByteArray& Text);

// Recipients of a comma-delimited text: blanks (U+0001 to space) before and
// after a part are skipped, a part in double quotes runs to the closing
// quote (a doubled quote stands for one), any other part ends at a comma or
// a blank. Two commas in a row, and a comma at the end, give an empty part.
QStringList SplitRecipients(const QString& Text);

// The text after the first "@" of S; S when it holds none.
QString SenderDomain(const QString& S);
// The address around the first "@" without its angle brackets; empty when S
// holds no "@". "Ana <ana@example.com>" gives "ana@example.com".
QString BareAddress(const QString& S);
// A header address: the display name as an encoded word directly followed
// by the address in angle brackets.
QString EncodedAddress(const QString& S);
// One RFC 2047 "B" encoded word of the UTF-8 bytes of T; empty for empty T.
QString EncodedWord(const QString& T);
// RFC 5322 date of a local time, written in UTC: "Tue, 05 Mar 2013 14:07:09 GMT".
QString MailDate(const QDateTime& Time);
// The MIME type the system registers for the extension of Path, or
// "application/octet-stream".
QString ContentTypeOf(const QString& Path);
// The message of a socket error code followed by "(code)".
QString SocketErrorText(int Code);
// Text with every CR and LF removed: what a header or command may hold.
QString WithoutLineBreaks(QString Text);
