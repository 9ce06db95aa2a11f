// libsecret comes first: GLib's headers use "signals" as a name, which Qt's
// headers would turn into a keyword.
#include <libsecret/secret.h>

#include "platform/secret_service.h"

#include <memory>

namespace {

// The service keeps the schema's name with each secret, so this program's
// secrets never match another program's with the same attributes.
const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "visor-fp3.Password";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"store", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[2] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

using THashTable = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

THashTable Attributes(const QString& Store, const TSecretOwner* Owner = nullptr) {
  THashTable table(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free), &g_hash_table_unref);
  g_hash_table_insert(table.get(), const_cast<char*>("store"), g_strdup(Store.toUtf8().constData()));
  if (Owner) {
    g_hash_table_insert(table.get(), const_cast<char*>("server"), g_strdup(Owner->Server.toUtf8().constData()));
    g_hash_table_insert(table.get(), const_cast<char*>("user"), g_strdup(Owner->User.toUtf8().constData()));
  }
  return table;
}

// Takes the error, if any; true when there was one.
bool Failed(GError* Error) {
  if (!Error) return false;
  g_error_free(Error);
  return true;
}

}  // namespace

bool StoreDesktopSecret(const TSecretOwner& Owner, const QString& Label, const QString& Secret) {
  GError* error = nullptr;
  const gboolean stored =
      secret_password_storev_sync(Schema(), Attributes(Owner.Store, &Owner).get(), SECRET_COLLECTION_DEFAULT,
                                  Label.toUtf8().constData(), Secret.toUtf8().constData(), nullptr, &error);
  return !Failed(error) && stored;
}

std::optional<QString> LookUpDesktopSecret(const TSecretOwner& Owner) {
  GError* error = nullptr;
  gchar* found = secret_password_lookupv_sync(Schema(), Attributes(Owner.Store, &Owner).get(), nullptr, &error);
  if (Failed(error)) return std::nullopt;
  const QString secret = QString::fromUtf8(found);
  secret_password_free(found);
  return secret;
}

void ClearDesktopSecrets(const QString& Store) {
  GError* error = nullptr;
  secret_password_clearv_sync(Schema(), Attributes(Store).get(), nullptr, &error);
  Failed(error);
}
