#pragma once

namespace hc::tour {

class TourDriver;

// The assistant's "AI体检" tab through every stage, the supplement dialog and the history dialog.
void constitutionTour(TourDriver& driver);

} // namespace hc::tour
