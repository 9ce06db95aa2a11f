// The "Informe Firmado" tab of the main window: a signed report is checked
// by the verification library, reached by ProgID through the object layer,
// which writes the report inside when the signature holds.

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "app/file_name_edit.h"
#include "app/main_window.h"
#include "platform/automation.h"

namespace {

// Result panel backgrounds: white while verifying, green when the signature holds, red on any
// failure.
const QColor kResultWhite(0xFF, 0xFF, 0xFF);
const QColor kResultGreen(0xD2, 0xFF, 0xD2);
const QColor kResultRed(0xFF, 0xBF, 0xBF);

// Changes only the Base role of a copy of the palette, which is the background of the text area,
// then sets the copy back.
void SetResultColor(QPlainTextEdit* Edit, const QColor& Color) {
  QPalette colors = Edit->palette();
  colors.setColor(QPalette::Base, Color);
  Edit->setPalette(colors);
}

}  // namespace

QStringList TFVisor_Fp3::VerificationExplanation() {
  return {QStringLiteral("La verificación asegura que el documento recibido está emitido con firma correcta, "),
          QStringLiteral("validando así la autenticidad e integridad del documento. Se comprueba la idoneidad del "),
          QStringLiteral("certificado verificando que es de una Autoridad de Certificación admitida por la  AEAT , y "),
          QStringLiteral("su fecha de posible revocación, suspensión o caducidad."),
          QStringLiteral("Para realizar este proceso es necesario conectarse a internet."),
          QStringLiteral("Si quiere ampliar esta información o verificar externamente el documento puede hacerlo en "),
          QString::fromUtf8(kTaxAgencyAddress)};
}

QString TFVisor_Fp3::GetUserTempDir() { return QDir::tempPath() + QLatin1Char('/'); }

// Derives the destination from the signed file's name: "C:/docs/fact.fp3f64" becomes
// "C:/docs/fact.fp3" next to it, or "fact.fp3" in the temporary folder. completeBaseName drops
// only the last suffix, so "a.b.fp3f64" gives "a.b.fp3".
void TFVisor_Fp3::fInfFirmadoChange() {
  const QString source = FfInfFirmado->FileName();
  if (source.isEmpty()) {
    if (!FfInfDestino->FileName().isEmpty()) FfInfDestino->SetFileName(QString());
    return;
  }
  const QFileInfo info(source);
  const QString name = info.completeBaseName() + QStringLiteral(".fp3");
  // Button id 1 means the user's temporary folder; any other id, including -1 when none is
  // checked, puts the file beside the source.
  const QString folder = FrgDestino->checkedId() == 1 ? GetUserTempDir() : info.path() + QLatin1Char('/');
  FfInfDestino->SetFileName(folder + name);
}

// Each check failing shows a message and focuses the field to correct, before the result panel is
// touched.
void TFVisor_Fp3::btVerificarClick() {
  const QString source = FfInfFirmado->FileName();
  const QString destination = FfInfDestino->FileName();
  if (source.isEmpty()) {
    ShowMessage(QStringLiteral("Falta el fichero a verificar!!"));
    FfInfFirmado->setFocus();
    return;
  }
  if (!QFileInfo::exists(source)) {
    ShowMessage(QStringLiteral("El fichero a verificar no existe!!"));
    FfInfFirmado->setFocus();
    return;
  }
  if (destination.isEmpty()) {
    ShowMessage(QStringLiteral("Falta el fichero destino de la verificación!!"));
    FfInfDestino->setFocus();
    return;
  }
  // Answering No to overwriting leaves the panel and the existing file as they were.
  if (QFileInfo::exists(destination) &&
      !Confirm(QStringLiteral("Ya existe el fichero destino \"%1\"\r¿Quieres sobreescrir el mismo?").arg(destination)))
    return;

  FmResultVer->clear();
  SetResultColor(FmResultVer, kResultWhite);
  FmResultVer->appendPlainText(QStringLiteral("Verificando fichero, espere por favor..."));
  // Paints the waiting text immediately, since the library call below holds the thread until it
  // returns.
  FmResultVer->repaint();
  try {
    const TAutomationRef component = CreateOleObject(QStringLiteral("AEATFACT.AeatFactCtl"));
    try {
      const QString result = component->Call(QStringLiteral("VERIFICA"), {source, destination}).toString();
      // The result starts with a two-character code, "00" meaning success; the rest is the
      // signer's data on success or the error text otherwise.
      if (result.left(2) != QStringLiteral("00")) {
        FmResultVer->appendPlainText(QStringLiteral("Error en verificación código \"%1\"").arg(result.left(2)));
        FmResultVer->appendPlainText(QStringLiteral("Error \"%1\"").arg(result.mid(2)));
        SetResultColor(FmResultVer, kResultRed);
      } else {
        FmResultVer->appendPlainText(QStringLiteral("La verificación del fichero es correcta"));
        FmResultVer->appendPlainText(QStringLiteral("Datos del firmante: \"%1\"").arg(result.mid(2)));
        SetResultColor(FmResultVer, kResultGreen);
      }
    } catch (...) {
      // Closing line written before rethrowing, so it appears whether or not the call fails.
      FmResultVer->appendPlainText(QStringLiteral("Fin del proceso de verificación"));
      throw;
    }
    FmResultVer->appendPlainText(QStringLiteral("Fin del proceso de verificación"));
  } catch (const std::exception&) {
    // Only std::exception types end up here, whether creating the object or calling it failed; any
    // other exception type leaves this method.
    FmResultVer->appendPlainText(QStringLiteral("Error en el proceso de verificación"));
    FmResultVer->appendPlainText(
        QStringLiteral("No ha podido crearse el objeto AEAT, compruebe que tiene registrado el fichero AEATFACT.dll"));
    SetResultColor(FmResultVer, kResultRed);
  }
}

void TFVisor_Fp3::btVisInfVerClick() {
  const QString destination = FfInfDestino->FileName();
  if (destination.isEmpty()) {
    ShowMessage(QStringLiteral("No está definido el nombre del fichero a mostrar"));
    return;
  }
  if (!QFileInfo::exists(destination)) {
    ShowMessage(QStringLiteral("El fichero indicado no existe"));
    FfInfDestino->setFocus();
    return;
  }
  // Goes through OpenReportFile, which shows any name not ending in ".fp3f64" in the preview, so
  // the derived ".fp3" output is displayed rather than verified again.
  OpenReportFile(destination);
}
