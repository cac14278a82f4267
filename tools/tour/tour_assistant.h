#pragma once

namespace hc::tour {

class TourDriver;

// The assistant's chat with each kind of answer, and its history dialog.
void assistantTour(TourDriver& driver);

} // namespace hc::tour
