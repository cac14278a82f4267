#pragma once

namespace hc::tour {

class TourDriver;

// The points mall: its states, a product, an order for points, a cash order with its payment and
// the recipient dialog.
void mallTour(TourDriver& driver);

} // namespace hc::tour
