#pragma once

#include "clinic/order_detail.h"
#include "prescription/reorder_data.h"

namespace hc {

// An earlier order as the data of a follow-up visit.
ReorderData buildReorderData(const OrderDetail& order);

} // namespace hc
