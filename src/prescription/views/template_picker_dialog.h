#pragma once

#include "prescription/template_picker_model.h"
#include "ui/base_modal.h"

#include <QCoroTask>

#include <optional>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class Feedback;
class SearchField;
class Spinner;
class TemplateService;

// "选择处方模板": the medicine editor's template picker. It keeps its own pages and starts afresh
// each time it opens.
//
//   TemplatePickerDialog picker(templates, feedback, window);
//   const std::optional<PrescriptionTemplate> chosen = co_await picker.pick();
//   if (chosen) { /* apply it, e.g. applyTemplateToDraft(draft, *chosen) */ }
class TemplatePickerDialog : public BaseModal {
    Q_OBJECT
public:
    static constexpr int loadMoreDistance = 100;

    TemplatePickerDialog(TemplateService& templates, Feedback& feedback, QWidget* host);

    // Opens the picker and yields the chosen template (its detail, or the entry when the detail
    // cannot be read), or nothing when the doctor closes it.
    QCoro::Task<std::optional<PrescriptionTemplate>> pick();
    void openPicker();
    QCoro::Task<> choose(PrescriptionTemplate entry);

    TemplatePickerModel& model() { return m_model; }
    SearchField* searchField() const { return m_search; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QList<QPushButton*> entryButtons() const;
    QList<QPushButton*> chipButtons() const;
    // "重试" under the list after a next page failed.
    QPushButton* moreRetryButton() const { return m_moreRetry; }

Q_SIGNALS:
    void templateChosen(const hc::PrescriptionTemplate& tpl);
    void pickFinished();

private:
    void render();
    void renderChips();
    void maybeLoadMore();

    TemplatePickerModel m_model;
    Feedback& m_feedback;
    std::optional<PrescriptionTemplate> m_chosen;
    bool m_choosing = false;
    SearchField* m_search;
    QButtonGroup* m_tabs;
    QWidget* m_chips;
    QHBoxLayout* m_chipsLayout;
    QStackedWidget* m_states;
    Spinner* m_firstSpinner;
    QLabel* m_failure;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_entries;
    Spinner* m_moreSpinner;
    QLabel* m_footer;
    QPushButton* m_moreRetry;
};

} // namespace hc
