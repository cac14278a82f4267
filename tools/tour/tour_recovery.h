#pragma once

namespace hc::tour {

class TourDriver;

// The offer of an unsent prescription kept from the last run, over the workbench.
void draftRecoveryTour(TourDriver& driver);

} // namespace hc::tour
