#pragma once

#include <QLatin1String>

namespace hc {

// Keys the single-instance channel, the preference store and the credential entries.
inline constexpr QLatin1String appIdentifier("com.qingmutai.doctor.desktop");

} // namespace hc
