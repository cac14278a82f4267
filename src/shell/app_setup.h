#pragma once

#include <memory>

namespace hc {

class AppContext;
class Transport;
struct BuildSettings;

// Where service calls go in this build.
std::unique_ptr<Transport> makeTransport(const BuildSettings& settings);

// The program's context: the user's preferences, the tokens from the credential store (read
// before any screen is shown) and the transport of this build.
std::unique_ptr<AppContext> buildAppContext(const BuildSettings& settings);

} // namespace hc
