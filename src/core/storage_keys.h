#pragma once

#include <QLatin1String>

// Every key the workstation keeps between runs.
namespace hc::storageKeys {

inline constexpr QLatin1String token("auth_token");
inline constexpr QLatin1String refreshToken("refresh_token");
inline constexpr QLatin1String userInfo("user_info");
inline constexpr QLatin1String closeBehavior("close_behavior");
inline constexpr QLatin1String exitConfirm("exit_confirm_enabled");
inline constexpr QLatin1String lastUpdateCheck("desktop_last_update_check_time");
inline constexpr QLatin1String ignoredVersionPrefix("ignored_version_code_");

} // namespace hc::storageKeys
