#pragma once

namespace hc::tour {

class TourDriver;

// The template screens with their dialogs, the template picker and every state of prescription
// photo recognition.
void templateTour(TourDriver& driver);
void recognitionTour(TourDriver& driver);

} // namespace hc::tour
