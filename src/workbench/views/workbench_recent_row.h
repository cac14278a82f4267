#pragma once

#include "clinic/record_list_item.h"

#include <QFrame>

namespace hc {

// One of the latest prescriptions: badge, patient and syndrome, time, amount and status tag.
// A click, Enter or Space opens its order.
class WorkbenchRecentRow : public QFrame {
    Q_OBJECT
public:
    explicit WorkbenchRecentRow(const RecordListItem& record, QWidget* parent = nullptr);

    qint64 recordId() const { return m_id; }
    // The texts as shown, left to right.
    QStringList texts() const;

Q_SIGNALS:
    void activated(qint64 recordId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 m_id;
};

} // namespace hc
