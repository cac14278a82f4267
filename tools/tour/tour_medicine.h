#pragma once

namespace hc::tour {

class TourDriver;

// The medicine editor: pending herbs, hits, the dosage dialog and a pharmacy switch under way.
void medicineEditor(TourDriver& driver);

} // namespace hc::tour
