#pragma once

#include "prescription/herb_list_editing.h"

#include <QHash>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace hc {

// The editable list of recognised herbs: a name and a dosage in grams per row, the row's hints,
// removing with one-level undo, adding. Rows keep their widgets while they exist, so a field being
// typed in keeps the focus.
class HerbListEditor : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int columns = 1;
        int maxHeight = 360;
        QString emptyHint = QStringLiteral("可点击右上角“添加”手动补录");
    };

    explicit HerbListEditor(Options options, QWidget* parent = nullptr);

    HerbListEditing& editing() { return m_editing; }
    void setHerbs(const QList<RecognizedMedicine>& herbs) { m_editing.setRows(herbs); }
    QList<RecognizedMedicine> herbs() const { return m_editing.herbs(); }
    void setMaxListHeight(int height);

    // The owner's two actions.
    void addRow();
    void dismissUndo() { m_editing.dismissUndo(); }

    QLineEdit* nameField(int row) const;
    QLineEdit* dosageField(int row) const;
    QToolButton* removeButton(int row) const;
    QStringList hintsOf(int row) const;
    QFrame* undoBar() const { return m_undoBar; }
    QPushButton* undoButton() const { return m_undoButton; }
    QString undoText() const;
    QString totalText() const;
    bool overflowShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RowWidgets {
        QWidget* box = nullptr;
        QLabel* number = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* dosage = nullptr;
        QToolButton* remove = nullptr;
        QVBoxLayout* hints = nullptr;
    };

    RowWidgets makeRow(quint64 key);
    void relayout();
    void refreshRow(quint64 key);
    void refreshHeader();
    void refreshUndo();
    void removeRow(quint64 key);
    void undo();
    const RowWidgets* rowAt(int row) const;

    Options m_options;
    HerbListEditing m_editing;
    QHash<quint64, RowWidgets> m_rows;
    QList<QWidget*> m_captions; // "药名" and "每剂用量" over each column
    QLabel* m_count;
    QLabel* m_total;
    QLabel* m_overflow;
    QScrollArea* m_scroll;
    QWidget* m_listBox;
    QGridLayout* m_grid;
    QWidget* m_empty;
    QLabel* m_footnote;
    QFrame* m_undoBar;
    QLabel* m_undoLabel;
    QPushButton* m_undoButton;
    int m_undoHolds = 0;
};

} // namespace hc
