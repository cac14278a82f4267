#pragma once

#include "ui/base_modal.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class ConstitutionHistory;
class Spinner;
class StatePage;

// "历史体检": the past assessments, one assessment's answers and result, and deleting.
class ConstitutionHistoryDialog : public BaseModal {
    Q_OBJECT
public:
    ConstitutionHistoryDialog(ConstitutionHistory& history, QWidget* host);

    // Opens and loads the list afresh.
    void start();
    QWidget* shownState() const;
    QToolButton* backButton() const { return m_back; }
    QVBoxLayout* listLayout() const { return m_list; }

private:
    void render();
    void renderList();
    void renderDetail();

    ConstitutionHistory& m_history;
    QToolButton* m_back;
    QStackedWidget* m_states;
    QWidget* m_loading;
    StatePage* m_error;
    StatePage* m_empty;
    QWidget* m_listPage;
    QVBoxLayout* m_list;
    QWidget* m_detailPage;
    QVBoxLayout* m_detail;
};

} // namespace hc
