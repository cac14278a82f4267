#pragma once

namespace hc::tour {

class TourDriver;

// The workbench once its figures are in; the patient list with data, a search, empty and
// failed; one patient's detail with the history.
void patientsTour(TourDriver& driver);

} // namespace hc::tour
