#pragma once

namespace hc::tour {

class TourDriver;

// The order detail in its main states, the photo viewer, the refund question, the paper choice
// and the print preview; the sheet of a demo order is also written as PDF on both papers.
void orderDetailTour(TourDriver& driver);

} // namespace hc::tour
