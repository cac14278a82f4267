#pragma once

#include <QFrame>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class BusyButton;
class MedicineEditor;

// "待核对药材": the recognised herbs that did not match, for the doctor to correct and match again
// or remove. Shown only while there are some.
class PendingHerbsSection : public QFrame {
    Q_OBJECT
public:
    explicit PendingHerbsSection(MedicineEditor& editor, QWidget* parent = nullptr);

    QLineEdit* nameField(int row) const;
    QLineEdit* dosageField(int row) const;

private:
    struct Row {
        QLineEdit* name = nullptr;
        QLineEdit* dosage = nullptr;
        QPushButton* remove = nullptr;
    };

    void rebuild();
    void refreshBusy();

    MedicineEditor& m_editor;
    QLabel* m_count;
    BusyButton* m_rematch;
    QGridLayout* m_grid;
    QList<QWidget*> m_cells;
    QList<Row> m_rows;
};

} // namespace hc
