#include "export/core/format_registry.h"
#include "export/formats/mail/mail_export.h"

TfrxExportFormat frxMailExportFormat() {
  return frxExportFormat<TfrxMailExport>([](TfrxMailExport& mail) {
    mail.ShowExportDialog = true;
    mail.SmtpPort = 25;
    mail.UseIniFile = true;
    mail.TimeOut = 60;
    mail.ConfurmReading = false;
  });
}
