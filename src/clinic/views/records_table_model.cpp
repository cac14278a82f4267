#include "clinic/views/records_table_model.h"

#include "clinic/order_status.h"
#include "clinic/records_presentation.h"
#include "core/formats.h"

namespace hc {

void RecordsTableModel::setRecords(const QList<RecordListItem>& records) {
    beginResetModel();
    m_records = records;
    endResetModel();
}

void RecordsTableModel::setFollowUp(std::optional<qint64> recordId) {
    if (m_followUp == recordId)
        return;
    m_followUp = recordId;
    if (!m_records.isEmpty())
        Q_EMIT dataChanged(index(0, ActionColumn), index(rowCount() - 1, ActionColumn),
                           {FollowUpRole});
}

int RecordsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString RecordsTableModel::displayText(const RecordListItem& record, int column) const {
    switch (column) {
    case NumberColumn:
        return record.prescriptionNo;
    case PatientColumn:
        return record.patientName;
    case SyndromeColumn:
        return record.syndrome.value_or(QString()).isEmpty() ? QStringLiteral("-")
                                                             : *record.syndrome;
    case AmountColumn:
        return amountText(record.totalAmount);
    case DateColumn:
        return formatDateTime(record.createdAt);
    case StatusColumn:
        return recordStatusBadge(statusFactsOf(record)).label;
    default:
        return QString();
    }
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const RecordListItem& record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return displayText(record, index.column());
    case PatientLineRole:
        return patientLine(record.patientGender, record.patientAge);
    case TagStyleRole:
        return static_cast<int>(tagStyleOf(recordStatusBadge(statusFactsOf(record)).tone));
    case FollowUpRole: {
        const FollowUpState state = !m_followUp                ? FollowUpState::Ready
                                    : *m_followUp == record.id ? FollowUpState::Running
                                                               : FollowUpState::Blocked;
        return static_cast<int>(state);
    }
    case RecordIdRole:
        return record.id;
    default:
        return {};
    }
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("处方编号"), QStringLiteral("患者姓名"),
                                    QStringLiteral("症候"),     QStringLiteral("金额"),
                                    QStringLiteral("开方日期"), QStringLiteral("状态"),
                                    QStringLiteral("操作")};
    return titles.value(section);
}

} // namespace hc
