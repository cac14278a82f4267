#pragma once

#include "clinic/patient_records.h"

#include <optional>

namespace hc {

// Carries the opened row of the patient list to the detail screen, so that its header shows at
// once. The last row offered stays until another one is, so going back and forward to the same
// patient finds it again.
class PatientHandoff {
public:
    void offer(const PatientListItem& item) { m_item = item; }
    // Another doctor never sees this one's patient.
    void clear() { m_item.reset(); }
    // The carried row when it is this patient's.
    std::optional<PatientListItem> carried(qint64 id) const {
        if (m_item && m_item->id == id)
            return m_item;
        return std::nullopt;
    }

private:
    std::optional<PatientListItem> m_item;
};

} // namespace hc
