#pragma once

#include "prescription/delivery_packaging.h"
#include "prescription/draft_state.h"
#include "prescription/reorder_data.h"

#include <QList>

// How a follow-up visit (an earlier order, a recognised photo, the assistant's draft) fills an
// emptied draft. Pure: the draft store runs these under its own generations.
namespace hc {

// A patent-medicine prescription: a patent id or name is given, or the form is "中成药".
bool isPatentReorder(const ReorderData& data);
DeliveryPackaging reorderPackaging(const ReorderData& data);
// The historical packaging must be chosen again unless it is the default or still offered
// unchanged.
bool packagingNeedsChoice(const DeliveryPackaging& packaging,
                          const QList<DeliveryPackaging>& offered);

// Fills an emptied draft from the data: pending herbs, decoction settings, patient, pharmacy,
// herb lines, address, doses, dosage form, processing parameters, advice and note.
void applyReorderData(DraftState& state, DecoctionParams& decoction, const ReorderData& data);

} // namespace hc
