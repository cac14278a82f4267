#pragma once

#include "clinic/record_list_item.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

namespace hc {

// The rows of the record list. Texts are made when a cell is drawn, so a long page costs only
// what is on screen.
class RecordsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NumberColumn,
        PatientColumn,
        SyndromeColumn,
        AmountColumn,
        DateColumn,
        StatusColumn,
        ActionColumn,
        ColumnCount
    };
    enum Role {
        PatientLineRole = Qt::UserRole + 1, // "女 · 45岁" under the name
        TagStyleRole,                       // the status tag's TagStyle
        FollowUpRole,                       // a FollowUpState
        RecordIdRole,
    };
    enum class FollowUpState { Ready, Blocked, Running };

    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(const QList<RecordListItem>& records);
    const RecordListItem& record(int row) const { return m_records.at(row); }
    // Whether these are the rows shown already (the same shared list, not merely equal).
    bool shows(const QList<RecordListItem>& records) const {
        return !records.isEmpty() && m_records.isSharedWith(records);
    }
    // The record whose follow-up is under way; every other follow-up waits meanwhile.
    void setFollowUp(std::optional<qint64> recordId);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString displayText(const RecordListItem& record, int column) const;

    QList<RecordListItem> m_records;
    std::optional<qint64> m_followUp;
};

} // namespace hc
