#include "prescription/views/prescription_templates_view.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/page_header.h"
#include "frame/views/view_registry.h"
#include "prescription/template_editing.h"
#include "prescription/template_picker_model.h"
#include "prescription/template_service.h"
#include "prescription/templates_store.h"
#include "prescription/views/phrase_templates_view.h"
#include "prescription/views/template_card.h"
#include "prescription/views/template_detail_dialog.h"
#include "prescription/views/template_edit_dialog.h"
#include "prescription/views/template_style.h"
#include "ui/search_field.h"
#include "ui/skeleton_cards.h"
#include "ui/spinner.h"
#include "ui/view_context.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int cardColumns = 3;

bool containsKeyword(const PrescriptionTemplate& tpl, const QString& keyword) {
    const QString wanted = keyword.trimmed().toLower();
    return wanted.isEmpty() || tpl.title.toLower().contains(wanted) ||
           tpl.description.toLower().contains(wanted);
}

QPushButton* tabButton(const QString& text, QWidget* parent) {
    auto* tab = new QPushButton(text, parent);
    tab->setObjectName(QStringLiteral("tplTab"));
    tab->setCheckable(true);
    tab->setCursor(Qt::PointingHandCursor);
    return tab;
}

} // namespace

PrescriptionTemplatesView::PrescriptionTemplatesView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_store(context.app.templates()),
      m_feedback(context.feedback),
      m_header(new PageHeader(QStringLiteral("处方模板"),
                              QStringLiteral("管理常用处方模板，提高开方效率"),
                              QStringLiteral("tpl-prescription"), this)),
      m_search(new SearchField(QStringLiteral("搜索模板名称或描述..."))),
      m_tabs(new QButtonGroup(this)), m_states(new QStackedWidget),
      m_loading(new SkeletonCards(6, 172)),
      m_empty(makeEmptyState(QStringLiteral("tpl-prescription"), QStringLiteral("暂无处方模板"),
                             QStringLiteral("点击右上角按钮创建第一个模板"))),
      m_scroll(new QScrollArea), m_list(new QWidget), m_cards(new QGridLayout),
      m_moreSpinner(new Spinner(24)),
      m_noMore(plainLabel(QStringLiteral("没有更多数据了"), QStringLiteral("tplFooterText"))),
      m_moreFailed(new QWidget),
      m_moreFailedText(plainLabel(QString(), QStringLiteral("tplFooterText"))),
      m_moreRetry(new QPushButton(QStringLiteral("重试"))) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    applyTemplateStyle(this);

    auto* create = new QPushButton(QStringLiteral("新建模板"), m_header);
    create->setProperty("variant", QStringLiteral("primary"));
    create->setCursor(Qt::PointingHandCursor);
    connect(create, &QPushButton::clicked, this, &PrescriptionTemplatesView::openNew);
    m_header->actionsLayout()->addWidget(create);

    auto* toolbar = new QFrame;
    toolbar->setObjectName(QStringLiteral("tplToolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(16, 6, 16, 6);
    bar->setSpacing(20);
    auto* system = tabButton(QStringLiteral("系统模板"), toolbar);
    auto* personal = tabButton(QStringLiteral("个人模板"), toolbar);
    system->setChecked(true);
    m_tabs->addButton(system, 1);
    m_tabs->addButton(personal, 0);
    bar->addWidget(system);
    bar->addWidget(personal);
    bar->addStretch(1);
    m_search->setFixedWidth(300);
    bar->addWidget(m_search);

    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 4, 0, 16);
    listColumn->setSpacing(16);
    m_cards->setSpacing(16);
    listColumn->addLayout(m_cards);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(m_moreSpinner);
    footer->addWidget(m_noMore);
    auto* failedRow = new QHBoxLayout(m_moreFailed);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(8);
    failedRow->addWidget(m_moreFailedText);
    m_moreRetry->setObjectName(QStringLiteral("tplActionLink"));
    m_moreRetry->setCursor(Qt::PointingHandCursor);
    failedRow->addWidget(m_moreRetry);
    m_moreFailed->hide();
    footer->addWidget(m_moreFailed);
    footer->addStretch(1);
    listColumn->addLayout(footer);
    listColumn->addStretch(1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_list);
    m_scroll->setObjectName(QStringLiteral("addressScroll"));
    m_list->setObjectName(QStringLiteral("addressList"));

    auto* loadingPage = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->setContentsMargins(0, 4, 0, 0);
    loadingColumn->addWidget(m_loading);
    loadingColumn->addStretch(1);
    m_states->addWidget(loadingPage);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_scroll);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 0);
    body->setSpacing(16);
    body->addWidget(toolbar);
    body->addWidget(m_states, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addLayout(body, 1);

    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id == 1); });
    connect(m_search, &SearchField::typed, this, [this] { reload(); });
    connect(&m_store, &TemplatesStore::prescriptionTemplatesChanged, this,
            &PrescriptionTemplatesView::render);
    connect(m_moreRetry, &QPushButton::clicked, this, &PrescriptionTemplatesView::loadMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PrescriptionTemplatesView::maybeLoadMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &PrescriptionTemplatesView::maybeLoadMore);
    render();
    m_store.loadPrescriptionTemplates(); // the store outlives the screen
}

void PrescriptionTemplatesView::selectTab(bool system) {
    m_system = system;
    if (QAbstractButton* tab = m_tabs->button(system ? 1 : 0))
        tab->setChecked(true);
    m_scroll->verticalScrollBar()->setValue(0);
    reload();
}

void PrescriptionTemplatesView::reload() {
    m_store.loadPrescriptionTemplates(m_search->typedText());
    render();
}

QList<PrescriptionTemplate> PrescriptionTemplatesView::shownTemplates() const {
    const QList<PrescriptionTemplate>& all =
        m_system ? m_store.systemPrescription() : m_store.personalPrescription();
    QList<PrescriptionTemplate> shown;
    const QString keyword = m_search->typedText();
    for (const PrescriptionTemplate& tpl : all)
        if (containsKeyword(tpl, keyword))
            shown.append(tpl);
    return shown;
}

void PrescriptionTemplatesView::clearCards() {
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            card->hide();
            card->deleteLater(); // a card may be the sender of the click that led here
        }
        delete item;
    }
}

void PrescriptionTemplatesView::render() {
    clearCards();
    const QList<PrescriptionTemplate> shown = shownTemplates();
    if (shown.isEmpty()) {
        m_states->setCurrentIndex(m_store.loadingPrescription() ? 0 : 1);
        return;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const PrescriptionTemplate& tpl = shown.at(i);
        auto* card = new TemplateCard(tpl, m_list);
        connect(card, &TemplateCard::opened, this, [this, tpl] { openDetail(tpl); });
        connect(card, &TemplateCard::applyClicked, this, [this, tpl] { applyTemplate(tpl); });
        connect(card, &TemplateCard::editClicked, this, [this, tpl] { openEdit(tpl); });
        connect(card, &TemplateCard::deleteClicked, this, [this, tpl] { confirmDelete(tpl); });
        m_cards->addWidget(card, int(i / cardColumns), int(i % cardColumns));
    }
    for (int c = 0; c < cardColumns; ++c)
        m_cards->setColumnStretch(c, 1);
    const bool loadingMore = m_system ? m_store.loadingMoreSystem() : m_store.loadingMorePersonal();
    const bool hasMore = m_system ? m_store.systemHasMore() : m_store.personalHasMore();
    const std::optional<QString>& failure =
        m_system ? m_store.systemMoreFailure() : m_store.personalMoreFailure();
    m_moreSpinner->setVisible(loadingMore);
    m_noMore->setVisible(!loadingMore && !hasMore);
    m_moreFailed->setVisible(!loadingMore && failure.has_value());
    if (failure)
        m_moreFailedText->setText(failure->isEmpty()
                                      ? QStringLiteral("加载失败")
                                      : QStringLiteral("加载失败：%1").arg(*failure));
    m_states->setCurrentWidget(m_scroll);
    // A list shorter than the view never scrolls: ask for more once it is laid out.
    QTimer::singleShot(0, this, &PrescriptionTemplatesView::maybeLoadMore);
}

void PrescriptionTemplatesView::maybeLoadMore() {
    if (m_states->currentWidget() != m_scroll || m_store.loadingPrescription())
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() > loadMoreDistance)
        return;
    // After a failed page only "重试" asks again: the list's end would ask without pause.
    if (m_system ? m_store.systemMoreFailure() : m_store.personalMoreFailure())
        return;
    loadMore();
}

void PrescriptionTemplatesView::loadMore() {
    if (m_system && m_store.systemHasMore() && !m_store.loadingMoreSystem())
        m_store.loadMoreSystemTemplates();
    else if (!m_system && m_store.personalHasMore() && !m_store.loadingMorePersonal())
        m_store.loadMorePersonalTemplates();
}

TemplateEditDialog* PrescriptionTemplatesView::editDialog() {
    if (!m_editDialog) {
        AppContext& app = m_context.app;
        m_editDialog = m_dialogs.keep(new TemplateEditDialog(
            m_store, app.templateService(), app.prescriptionService(), m_feedback, window()));
    }
    return m_editDialog;
}

TemplateDetailDialog* PrescriptionTemplatesView::detailDialog() {
    if (!m_detailDialog) {
        m_detailDialog = m_dialogs.keep(new TemplateDetailDialog(m_context.app.clock(), window()));
        // The detail dialog shows the template as read in full: it is edited as it stands.
        connect(m_detailDialog, &TemplateDetailDialog::editRequested, this,
                [this](const PrescriptionTemplate& tpl) {
                    m_detailDialog->closeModal();
                    editDialog()->openForEdit(tpl);
                });
        connect(m_detailDialog, &TemplateDetailDialog::deleteRequested, this,
                [this](const PrescriptionTemplate& tpl) { confirmDelete(tpl); });
        connect(m_detailDialog, &TemplateDetailDialog::applyRequested, this,
                [this](const PrescriptionTemplate& tpl) {
                    m_detailDialog->closeModal();
                    applyTemplate(tpl);
                });
    }
    return m_detailDialog;
}

void PrescriptionTemplatesView::openNew() {
    editDialog()->openForNew();
}

void PrescriptionTemplatesView::openEdit(const PrescriptionTemplate& entry) {
    editDialog()->openForEditEntry(entry);
}

QCoro::Task<> PrescriptionTemplatesView::openDetail(PrescriptionTemplate tpl) {
    if (m_busy)
        co_return;
    QPointer<PrescriptionTemplatesView> self(this);
    m_busy = true;
    BusyScope busy(m_feedback, QStringLiteral("正在加载模板详情..."), this);
    const Result<PrescriptionTemplate> detail =
        co_await m_context.app.templateService().readPrescriptionTemplateDetail(tpl.id);
    if (!self)
        co_return;
    busy.release();
    m_busy = false;
    if (!detail) {
        m_feedback.error(templateDetailFailure(detail.error()));
        co_return;
    }
    detailDialog()->showTemplate(detail.value());
}

QCoro::Task<> PrescriptionTemplatesView::applyTemplate(PrescriptionTemplate tpl) {
    if (m_busy)
        co_return;
    QPointer<PrescriptionTemplatesView> self(this);
    m_busy = true;
    BusyScope busy(m_feedback, QStringLiteral("正在应用模板..."), this);
    AppContext& app = m_context.app;
    QString detailReason;
    if (tpl.items.isEmpty()) {
        const Result<PrescriptionTemplate> detail =
            co_await app.templateService().readPrescriptionTemplateDetail(tpl.id);
        if (detail)
            tpl = detail.value();
        else
            detailReason = detail.error();
    }
    Status status = okStatus();
    if (tpl.items.isEmpty())
        status = Status::fail(templateDetailFailure(detailReason));
    else
        status = co_await applyTemplateToDraft(app.prescription(), tpl);
    if (!self)
        co_return;
    busy.release();
    m_busy = false;
    if (!status) {
        m_feedback.error(QStringLiteral("应用模板失败：%1").arg(status.error()));
        co_return;
    }
    m_feedback.success(
        QStringLiteral("已应用模板「%1」，请继续完善开方信息").arg(templateTitle(tpl)));
    m_context.router.push(routeNames::prescription);
}

QCoro::Task<> PrescriptionTemplatesView::confirmDelete(PrescriptionTemplate tpl) {
    if (m_busy)
        co_return;
    QPointer<PrescriptionTemplatesView> self(this);
    m_busy = true;
    const ConfirmOptions options = deleteConfirmation(
        QStringLiteral("确定要删除模板\"%1\"吗？此操作不可撤销。").arg(templateTitle(tpl)));
    const bool confirmed = co_await m_feedback.askConfirm(options);
    if (!self)
        co_return;
    if (!confirmed) {
        m_busy = false;
        co_return;
    }
    const bool deleted = co_await m_store.deletePrescriptionTemplate(tpl.id);
    if (!self)
        co_return;
    m_busy = false;
    if (!deleted) {
        m_feedback.error(QStringLiteral("模板删除失败"));
        co_return;
    }
    m_feedback.success(QStringLiteral("模板删除成功"));
    if (m_detailDialog && m_detailDialog->isOpen() && m_detailDialog->current().id == tpl.id)
        m_detailDialog->closeModal();
}

void registerTemplateViews(ViewRegistry& registry) {
    registry.add(routeNames::tplPrescription,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new PrescriptionTemplatesView(context, parent);
                 });
    registry.add(routeNames::tplSymptom, [](const ViewContext& context, const RouteLocation&,
                                            QWidget* parent) {
        return new PhraseTemplatesView(context, PhraseTemplatesView::Kind::Symptom, parent);
    });
    registry.add(routeNames::tplAdvice, [](const ViewContext& context, const RouteLocation&,
                                           QWidget* parent) {
        return new PhraseTemplatesView(context, PhraseTemplatesView::Kind::Advice, parent);
    });
}

} // namespace hc
