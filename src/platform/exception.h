#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every failure the system raises: an exception that carries the
// system's own message. The GUI shows Message() in a message box; the
// command line prints it on stderr.
class Exception : public std::exception {
 public:
  explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

 private:
  QString FMessage;
  QByteArray FUtf8;
};

// A text that does not convert to the number it should hold.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Failure of a stream or file operation (missing file, no right to write,
// disk full).
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
