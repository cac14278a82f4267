#pragma once

#include <QFrame>
#include <QHash>
#include <QLabel>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class HerbSafetyTags;
class MedicineEditor;

// A price that toggles between the shown and the real price on a double click.
class PriceLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The right card of the medicine editor: "已选药材", one row per line with its stepper and its
// decoction note, and the
// footer with the count, the grams and the estimate. Rows live as long as their lines, so the
// focus stays on a stepper while it is pressed.
class SelectedHerbsCard : public QFrame {
    Q_OBJECT
public:
    struct Row {
        QWidget* box = nullptr;
        QLabel* name = nullptr;
        QLabel* missing = nullptr;
        QToolButton* remove = nullptr;
        QToolButton* minus = nullptr;
        QPushButton* dosage = nullptr;
        QToolButton* plus = nullptr;
        PriceLabel* price = nullptr;
        QLabel* total = nullptr;
        HerbSafetyTags* safety = nullptr;
        QLineEdit* note = nullptr; // the decoction note sent with the line
    };

    explicit SelectedHerbsCard(MedicineEditor& editor, QWidget* parent = nullptr);

    const Row* row(int index) const;
    QString footerText() const;

Q_SIGNALS:
    void dosageDialogRequested(quint64 key);

private:
    Row makeRow(quint64 key);
    void sync();
    void refresh();

    MedicineEditor& m_editor;
    QHash<quint64, Row> m_rows;
    QList<quint64> m_order;
    QLabel* m_count;
    QPushButton* m_clear;
    QStackedWidget* m_states;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QLabel* m_footerCount;
    QLabel* m_footerGrams;
    PriceLabel* m_estimate;
};

} // namespace hc
