#include "core/auth/auth_store.h"

namespace hc {

AuthStore::AuthStore(QObject* parent) : QObject(parent) {}

} // namespace hc
