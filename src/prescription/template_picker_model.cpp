#include "prescription/template_picker_model.h"

#include "prescription/draft_store.h"
#include "prescription/template_service.h"

#include <QPointer>

namespace hc {

TemplatePickerModel::TemplatePickerModel(TemplateService& service, QObject* parent)
    : QObject(parent), m_service(service) {
    m_keywordTimer.setSingleShot(true);
    m_keywordTimer.setInterval(keywordDelayMs);
    connect(&m_keywordTimer, &QTimer::timeout, this, [this] {
        if (m_typed != m_keyword) {
            m_keyword = m_typed;
            loadFirst();
        }
    });
}

void TemplatePickerModel::open() {
    m_keywordTimer.stop();
    m_system = true;
    m_category.reset();
    m_keyword.clear();
    m_typed.clear();
    m_categories.clear();
    loadCategories();
    loadFirst();
}

void TemplatePickerModel::setSystemTab(bool system) {
    if (system == m_system)
        return;
    m_system = system;
    m_category.reset();
    loadFirst();
}

void TemplatePickerModel::setCategory(std::optional<qint64> categoryId) {
    m_category = categoryId;
    loadFirst();
}

void TemplatePickerModel::typeKeyword(const QString& text) {
    m_typed = text;
    m_keywordTimer.start();
}

void TemplatePickerModel::applyKeyword(const QString& text) {
    m_keywordTimer.stop();
    m_typed = text;
    m_keyword = text;
    loadFirst();
}

void TemplatePickerModel::retry() {
    loadFirst();
}

void TemplatePickerModel::loadMore() {
    // A failed next page is asked again only by retryMore: the list's end would ask at once.
    if (m_loading || m_loadingMore || !hasMore() || m_failure || m_moreFailure)
        return;
    loadNext();
}

void TemplatePickerModel::retryMore() {
    m_moreFailure.reset();
    loadMore();
}

QString TemplatePickerModel::emptyText() const {
    const QString keyword = m_keyword.trimmed();
    if (!keyword.isEmpty())
        return QStringLiteral("未找到包含\"%1\"的模板").arg(keyword);
    if (!m_category)
        return m_system ? QStringLiteral("暂无系统模板") : QStringLiteral("暂无个人模板");
    return m_system ? QStringLiteral("该科室暂无系统模板")
                    : QStringLiteral("您在该科室下暂无个人模板");
}

TemplateFilter TemplatePickerModel::filter(int page) const {
    TemplateFilter filter;
    filter.page = page;
    filter.pageSize = pageSize;
    filter.isSystem = m_system;
    if (!m_keyword.trimmed().isEmpty())
        filter.keyword = m_keyword.trimmed();
    filter.categoryId = m_category;
    return filter;
}

QCoro::Task<> TemplatePickerModel::loadFirst() {
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_loadingMore = false;
    m_failure.reset();
    m_moreFailure.reset();
    Q_EMIT changed();
    QPointer<TemplatePickerModel> self(this);
    const TemplatePage page = co_await m_service.getPrescriptionTemplatesWithPagination(filter(1));
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_failure = page.failure;
    m_items = page.list;
    m_total = page.total;
    m_page = 1;
    Q_EMIT changed();
}

QCoro::Task<> TemplatePickerModel::loadNext() {
    const quint64 generation = m_generation;
    m_loadingMore = true;
    Q_EMIT changed();
    QPointer<TemplatePickerModel> self(this);
    const TemplatePage page =
        co_await m_service.getPrescriptionTemplatesWithPagination(filter(m_page + 1));
    if (!self || generation != m_generation)
        co_return;
    m_loadingMore = false;
    if (page.ok()) {
        m_items.append(page.list);
        m_total = page.total;
        ++m_page;
        // A page that brings nothing ends the list, whatever the total said.
        if (page.list.isEmpty())
            m_total = m_items.size();
    } else {
        m_moreFailure = page.failure;
    }
    Q_EMIT changed();
}

QCoro::Task<> TemplatePickerModel::loadCategories() {
    const quint64 generation = ++m_categoryGeneration;
    QPointer<TemplatePickerModel> self(this);
    const QList<TemplateCategory> categories = co_await m_service.getCategories();
    if (!self || generation != m_categoryGeneration)
        co_return;
    m_categories = categories;
    Q_EMIT changed();
}

QCoro::Task<PrescriptionTemplate> TemplatePickerModel::chosenTemplate(PrescriptionTemplate entry) {
    const auto detail = co_await m_service.getPrescriptionTemplateDetail(entry.id);
    co_return detail ? *detail : entry;
}

QCoro::Task<Status> applyTemplateToDraft(DraftStore& draft, PrescriptionTemplate tpl) {
    if (draft.state().pharmacies.isEmpty())
        co_await draft.loadPharmacies();
    if (draft.state().dosageForms.isEmpty())
        co_await draft.loadDosageForms();
    const Status status = co_await draft.applyPrescriptionTemplate(std::move(tpl));
    co_return status;
}

} // namespace hc
