/*
 * Registers the mail export as a format whose factory gives each new TfrxMailExport the same
 * defaults its header declares, and attaches a plain-language meaning to each setting name that
 * the window and the command line offer.
 */
#include "export/core/format_registry.h"
#include "export/formats/mail/mail_export.h"

TfrxExportFormat frxMailExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxMailExport>([](TfrxMailExport& mail) {
    mail.ShowExportDialog = true;
    mail.SmtpPort = 25;
    mail.UseIniFile = true;
    mail.TimeOut = 60;
    mail.ConfurmReading = false;
  });
  // No Password entry is listed; as the Login text says, the password comes from a password file
  // or an environment variable.
  format.SettingMeanings = {
      {"Address", "the addressee; several separated by commas"},
      {"Subject", "the subject line"},
      {"Lines", "the message text (lines split by \\n)"},
      {"FromMail", "the sender's address"},
      {"FromName", "the sender's name"},
      {"FromCompany", "the sender's organisation"},
      {"Signature", "lines added below the text"},
      {"SmtpHost", "the mail server"},
      {"SmtpPort", "the mail server's port"},
      {"Login", "the user name on the server (the password comes from --password-file or VISOR_SMTP_PASSWORD)"},
      {"LogFile", "a file that records the conversation with the server"},
      {"TimeOut", "seconds to wait for the server"},
      {"ConfurmReading", "ask the addressee's program for a read receipt"},
      {"AllowInsecureAuth", "allow sending the password over a connection without encryption"},
  };
  return format;
}
