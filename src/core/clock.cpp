#include "core/clock.h"

namespace hc {

const SystemClock& SystemClock::instance() {
    static const SystemClock clock;
    return clock;
}

} // namespace hc
