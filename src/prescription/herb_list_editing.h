#pragma once

#include "prescription/prescription_records.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

namespace hc {

// The editable list of recognised herbs: every row keeps a key for as long as it exists, so the
// row's fields survive edits; one removal can be undone while the undo bar shows. The bar goes
// away by itself after undoMs, except while it is held (pointer or focus on it); it gets the
// whole time again when released.
class HerbListEditing : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultUndoMs = 10000;

    struct Row {
        quint64 key = 0;
        RecognizedMedicine herb;
    };
    struct Removed {
        Row row;
        qsizetype index = 0;
    };

    explicit HerbListEditing(QObject* parent = nullptr);

    void setRows(const QList<RecognizedMedicine>& herbs);
    const QList<Row>& rows() const { return m_rows; }
    QList<RecognizedMedicine> herbs() const;
    qsizetype indexOf(quint64 key) const;

    void setName(quint64 key, const QString& name);
    // The text a doctor typed: a decimal number, else 0.
    void setDosageText(quint64 key, const QString& text);
    // An empty row in grams at the end; yields its key.
    quint64 addRow();
    // Yields the index the row had, or none for an unknown key.
    std::optional<qsizetype> removeRow(quint64 key);
    // Puts the last removed row back at its place (the end when the list became shorter).
    std::optional<quint64> undo();

    const std::optional<Removed>& lastRemoved() const { return m_removed; }
    void dismissUndo();
    void setUndoHeld(bool held);
    void setUndoMs(int ms);

Q_SIGNALS:
    // The list was replaced, or a row came or went.
    void rowsReset();
    void rowEdited(quint64 key);
    void undoChanged();

private:
    void startUndoTimer();

    QList<Row> m_rows;
    quint64 m_nextKey = 1;
    std::optional<Removed> m_removed;
    QTimer m_undoTimer;
    bool m_held = false;
};

} // namespace hc
