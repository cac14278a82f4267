#pragma once

namespace hc::tour {

class TourDriver;

// The herb safety checks: the tags in the medicine editor, and the findings block as the
// confirmation sheet holds it, waiting for the acknowledgement and with cautions only.
void safetyChecks(TourDriver& driver);

} // namespace hc::tour
