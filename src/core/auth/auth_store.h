#pragma once

#include "core/auth/account_scope.h"

#include <QObject>

namespace hc {

// The session as the screens see it.
class AuthStore : public QObject {
    Q_OBJECT
public:
    explicit AuthStore(QObject* parent = nullptr);

    // Stores that hold one doctor's data register their reset here when they are created
    // (keyed by the store itself); the resets run whenever another doctor signs in and at sign-out.
    void onAccountChange(const void* owner, AccountScope::Callback callback) {
        m_accountScope.onAccountChange(owner, std::move(callback));
    }
    void runAccountChange() const { m_accountScope.runAccountChange(); }

private:
    AccountScope m_accountScope;
};

} // namespace hc
