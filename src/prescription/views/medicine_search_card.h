#pragma once

#include <QFrame>

class QLabel;
class QStackedWidget;

namespace hc {

class MedicineEditor;
class MedicineHitModel;
class MedicineHitView;
class SearchField;

// The left card of the medicine editor: the search field and what the search found, is doing or
// failed with. While the field has the focus, Up and Down move the highlight through the hits
// (the first is highlighted when they arrive) and Enter takes the highlighted one: added when it
// is new, and either way its line is asked for its dosage.
class MedicineSearchCard : public QFrame {
    Q_OBJECT
public:
    explicit MedicineSearchCard(MedicineEditor& editor, QWidget* parent = nullptr);

    SearchField* field() const { return m_field; }
    MedicineHitView* hitList() const { return m_hits; }
    MedicineHitModel& model() const { return *m_model; }
    // The text of the state on show (the hits' names when they are listed).
    QString stateText() const;
    // The highlighted hit's row; -1 when no hits are listed.
    int highlightedRow() const;
    // Empties the field and its search and gives it the focus, ready for the next herb.
    void readyForNext();

Q_SIGNALS:
    // Enter took a hit: the line it is on wants its dosage.
    void dosageWanted(quint64 lineKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    bool hitsShown() const;
    void moveHighlight(int step);
    void takeHighlighted();

    MedicineEditor& m_editor;
    SearchField* m_field;
    QStackedWidget* m_states;
    QWidget* m_idle;
    QWidget* m_searching;
    QLabel* m_message;
    MedicineHitModel* m_model;
    MedicineHitView* m_hits;
};

} // namespace hc
