#pragma once

#include <QObject>

#include <optional>

namespace hc {

class AuthStore;

// Writes each sign-in and sign-out to the diagnostic trail as the session changes: the doctor's
// id and nothing else of the account.
class SessionTrail final : public QObject {
    Q_OBJECT
public:
    explicit SessionTrail(AuthStore& auth, QObject* parent = nullptr);

private:
    void onChanged();

    AuthStore& m_auth;
    std::optional<qint64> m_doctor;
};

} // namespace hc
