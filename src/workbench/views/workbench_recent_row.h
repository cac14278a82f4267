#pragma once

#include "clinic/record_list_item.h"
#include "ui/activatable_row.h"

namespace hc {

// One of the latest prescriptions: badge, patient and syndrome, time, amount and status tag.
// A click, Enter or Space opens its order.
class WorkbenchRecentRow : public ActivatableRow {
    Q_OBJECT
public:
    explicit WorkbenchRecentRow(const RecordListItem& record, QWidget* parent = nullptr);

    qint64 recordId() const { return m_id; }
    // The texts as shown, left to right.
    QStringList texts() const;

Q_SIGNALS:
    void activated(qint64 recordId);

private:
    qint64 m_id;
};

} // namespace hc
