#pragma once

#include <QCoroTask>
#include <QObject>

namespace hc {

class AuthStore;
class Feedback;
class ProfileStore;
class Router;

// Where the session meets navigation: a token the service rejected takes the doctor to sign-in
// with a notice, and a confirmed sign-out ends the session and forgets the doctor's data.
class SessionNavigation : public QObject {
    Q_OBJECT
public:
    SessionNavigation(AuthStore& auth, ProfileStore& profile, Router& router, Feedback& feedback,
                      QObject* parent = nullptr);

    // Asks first; true when the doctor signed out.
    QCoro::Task<bool> confirmSignOut();

private:
    void redirectToLogin();

    AuthStore& m_auth;
    ProfileStore& m_profile;
    Router& m_router;
    Feedback& m_feedback;
    bool m_redirecting = false;
};

} // namespace hc
