#include "prescription/herb_list_editing.h"

#include "core/coerce.h"

namespace hc {

HerbListEditing::HerbListEditing(QObject* parent) : QObject(parent) {
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(defaultUndoMs);
    connect(&m_undoTimer, &QTimer::timeout, this, &HerbListEditing::dismissUndo);
}

void HerbListEditing::setRows(const QList<RecognizedMedicine>& herbs) {
    m_rows.clear();
    for (const RecognizedMedicine& herb : herbs)
        m_rows.append({m_nextKey++, herb});
    dismissUndo();
    Q_EMIT rowsReset();
}

QList<RecognizedMedicine> HerbListEditing::herbs() const {
    QList<RecognizedMedicine> list;
    for (const Row& row : m_rows)
        list.append(row.herb);
    return list;
}

qsizetype HerbListEditing::indexOf(quint64 key) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == key)
            return i;
    return -1;
}

void HerbListEditing::setName(quint64 key, const QString& name) {
    const qsizetype index = indexOf(key);
    if (index < 0)
        return;
    m_rows[index].herb.name = name;
    dismissUndo();
    Q_EMIT rowEdited(key);
}

void HerbListEditing::setDosageText(quint64 key, const QString& text) {
    const qsizetype index = indexOf(key);
    if (index < 0)
        return;
    m_rows[index].herb.dosage = parseDecimal(text).value_or(0);
    dismissUndo();
    Q_EMIT rowEdited(key);
}

quint64 HerbListEditing::addRow() {
    dismissUndo();
    RecognizedMedicine herb;
    herb.unit = QStringLiteral("g");
    m_rows.append({m_nextKey, herb});
    Q_EMIT rowsReset();
    return m_nextKey++;
}

std::optional<qsizetype> HerbListEditing::removeRow(quint64 key) {
    const qsizetype index = indexOf(key);
    if (index < 0)
        return std::nullopt;
    m_removed = Removed{m_rows.takeAt(index), index};
    startUndoTimer();
    Q_EMIT rowsReset();
    Q_EMIT undoChanged();
    return index;
}

std::optional<quint64> HerbListEditing::undo() {
    if (!m_removed)
        return std::nullopt;
    const Removed removed = *m_removed;
    m_removed.reset();
    m_undoTimer.stop();
    m_rows.insert(std::min(removed.index, m_rows.size()), removed.row);
    Q_EMIT rowsReset();
    Q_EMIT undoChanged();
    return removed.row.key;
}

void HerbListEditing::dismissUndo() {
    m_undoTimer.stop();
    if (!m_removed)
        return;
    m_removed.reset();
    Q_EMIT undoChanged();
}

void HerbListEditing::setUndoHeld(bool held) {
    if (m_held == held)
        return;
    m_held = held;
    if (held)
        m_undoTimer.stop();
    else if (m_removed)
        startUndoTimer();
}

void HerbListEditing::setUndoMs(int ms) {
    m_undoTimer.setInterval(ms);
}

void HerbListEditing::startUndoTimer() {
    if (m_held)
        m_undoTimer.stop();
    else
        m_undoTimer.start();
}

} // namespace hc
