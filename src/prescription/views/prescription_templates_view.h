#pragma once

#include "prescription/template_records.h"
#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace hc {

class Feedback;
class PageHeader;
class SearchField;
class TemplateDetailDialog;
class TemplateEditDialog;
class TemplatesStore;
class ViewRegistry;
struct ViewContext;

// "处方模板": system and personal prescription templates as cards, with search, paging, the
// detail and edit dialogs, deleting and applying a template to the draft.
class PrescriptionTemplatesView : public QWidget {
    Q_OBJECT
public:
    explicit PrescriptionTemplatesView(const ViewContext& context, QWidget* parent = nullptr);

    static constexpr int loadMoreDistance = 200;

    bool systemTab() const { return m_system; }
    void selectTab(bool system);
    SearchField* searchField() const { return m_search; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The templates shown now: the tab's list narrowed by the keyword.
    QList<PrescriptionTemplate> shownTemplates() const;

    void openNew();
    // Edits a list entry; the dialog loads its detail first.
    void openEdit(const PrescriptionTemplate& entry);
    QCoro::Task<> openDetail(PrescriptionTemplate tpl);
    QCoro::Task<> applyTemplate(PrescriptionTemplate tpl);
    QCoro::Task<> confirmDelete(PrescriptionTemplate tpl);
    TemplateEditDialog* editDialog();
    TemplateDetailDialog* detailDialog();
    // "重试" under the list after a further page failed.
    QPushButton* moreRetryButton() const { return m_moreRetry; }

private:
    void render();
    void clearCards();
    void maybeLoadMore();
    void loadMore();
    void reload();

    const ViewContext& m_context;
    TemplatesStore& m_store;
    Feedback& m_feedback;
    PageHeader* m_header;
    SearchField* m_search;
    QButtonGroup* m_tabs;
    QStackedWidget* m_states;
    QWidget* m_loading;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QGridLayout* m_cards;
    QWidget* m_moreSpinner;
    QLabel* m_noMore;
    QWidget* m_moreFailed;
    QLabel* m_moreFailedText;
    QPushButton* m_moreRetry;
    QPointer<TemplateEditDialog> m_editDialog;
    QPointer<TemplateDetailDialog> m_detailDialog;
    bool m_system = true;
    bool m_busy = false;     // a detail load, an application or a deletion runs
    ScreenDialogs m_dialogs; // last: the dialogs go before anything they show
};

void registerTemplateViews(ViewRegistry& registry);

} // namespace hc
