#pragma once

#include "platform/automation.h"

// The automation object of the verification library (ProgID
// "AEATFACT.AeatFactCtl"), called by name:
//   VERIFICA(rutaOrigen, rutaDestino)             verifies a signed report
//   FIRMA(rutaOrigen, certificado, rutaDestino)   signs a report
// Both return the result text of signed_report.h. The property CAFile names
// one more file of trusted authorities for VERIFICA, besides the system's
// and the one the user's settings name.
class TAeatFactCtl : public TAutomationObject {
 public:
  QVariant Get(const QString& Name, const QVariantList& Args = {}) override;
  void Set(const QString& Name, const QVariant& Value, const QVariantList& Args = {}) override;
  QVariant Call(const QString& Name, const QVariantList& Args = {}) override;

 private:
  QString FCAFile;
};
