#pragma once

namespace hc::tour {

class TourDriver;

// Every screen and dialog that exists, in the order a doctor meets them. Each area adds its
// screens and dialogs here.
void runTour(TourDriver& driver);

} // namespace hc::tour
