#pragma once

#include "core/service_client.h"

namespace hc {

// The call got no answer from the service (no connection, time limit): a failure of the way
// there, not a refusal, and named as such to the doctor.
inline bool gotNoAnswer(const ServiceResult& result) {
    return !result.success && (!result.code || *result.code == 408);
}

} // namespace hc
