#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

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
    // True while an unsent draft would be deleted by a confirmed sign-out; the question says so.
    void setUnsentDraft(std::function<bool()> unsentDraft) {
        m_unsentDraft = std::move(unsentDraft);
    }
    // Called once the doctor confirmed the sign-out, before the session ends.
    void setSignOutConfirmed(std::function<void()> confirmed) {
        m_signOutConfirmed = std::move(confirmed);
    }

private:
    void redirectToLogin();

    AuthStore& m_auth;
    ProfileStore& m_profile;
    Router& m_router;
    Feedback& m_feedback;
    bool m_redirecting = false;
    std::function<bool()> m_unsentDraft;
    std::function<void()> m_signOutConfirmed;
};

} // namespace hc
