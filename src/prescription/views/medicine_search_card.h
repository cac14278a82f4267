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
// failed with. Arrow Down moves from the field into the hits.
class MedicineSearchCard : public QFrame {
    Q_OBJECT
public:
    explicit MedicineSearchCard(MedicineEditor& editor, QWidget* parent = nullptr);

    SearchField* field() const { return m_field; }
    MedicineHitView* hitList() const { return m_hits; }
    MedicineHitModel& model() const { return *m_model; }
    // The text of the state on show (the hits' names when they are listed).
    QString stateText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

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
