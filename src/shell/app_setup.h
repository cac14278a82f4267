#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

namespace hc {

class AppContext;
class Transport;
struct BuildSettings;

// Where service calls go in this build.
std::unique_ptr<Transport> makeTransport(const BuildSettings& settings);

// The program's context: the user's preferences, the credential store (not yet read) and the
// transport of this build. `signInNotKept` is called once when the credential store refuses a
// write, so that the doctor learns the sign-in lasts for this run only.
std::unique_ptr<AppContext> buildAppContext(const BuildSettings& settings,
                                            std::function<void()> signInNotKept);

// Reads the tokens from the credential store; the splash waits for it before restoring.
QCoro::Task<> loadSecrets(AppContext& context);

} // namespace hc
