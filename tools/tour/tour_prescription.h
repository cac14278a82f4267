#pragma once

namespace hc::tour {

class TourDriver;

// The prescription form from empty to paid: each dialog (patient with its errors and replace
// mode, address with the saved list, packaging), the filled form, the confirmation sheet, the
// payment and the order it lands on.
void prescriptionTour(TourDriver& driver);

} // namespace hc::tour
