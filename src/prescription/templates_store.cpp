#include "prescription/templates_store.h"

#include "core/auth/auth_store.h"

#include <QPointer>

namespace hc {

TemplatesStore::TemplatesStore(TemplateService& service, AuthStore& auth, QObject* parent)
    : QObject(parent), m_service(service) {
    auth.onAccountChange(this, [store = QPointer<TemplatesStore>(this)] {
        if (store)
            store->reset();
    });
}

void TemplatesStore::emitPhrases(PhraseKind kind) {
    if (kind == PhraseKind::Symptom)
        Q_EMIT symptomTemplatesChanged();
    else
        Q_EMIT adviceTemplatesChanged();
}

void TemplatesStore::restart(PagedList& list) {
    ++list.generation;
    list.loadedPages = 0;
    list.hasMore = true;
    list.loadingMore = false;
    list.moreFailure.reset();
}

QCoro::Task<> TemplatesStore::loadSymptomTemplates(QString keyword) {
    return loadPhrases(PhraseKind::Symptom, std::move(keyword));
}

QCoro::Task<> TemplatesStore::loadMedicalAdviceTemplates(QString keyword) {
    return loadPhrases(PhraseKind::Advice, std::move(keyword));
}

QCoro::Task<> TemplatesStore::loadPhrases(PhraseKind kind, QString keyword) {
    PhraseLists& lists = phrases(kind);
    const quint64 generation = ++lists.generation;
    lists.loading = true;
    emitPhrases(kind);
    TemplateFilter filter;
    filter.keyword = keyword;
    filter.isSystem = true;
    QList<PhraseTemplate> system = co_await m_service.getPhraseTemplates(kind, filter);
    if (lists.generation != generation)
        co_return;
    lists.system = std::move(system);
    emitPhrases(kind);
    filter.isSystem = false;
    QList<PhraseTemplate> personal = co_await m_service.getPhraseTemplates(kind, filter);
    if (lists.generation != generation)
        co_return;
    lists.personal = std::move(personal);
    lists.loading = false;
    emitPhrases(kind);
}

QCoro::Task<TemplatePage> TemplatesStore::fetchPage(bool isSystem, int page, QString keyword) {
    TemplateFilter filter;
    filter.page = page;
    filter.pageSize = pageSize;
    filter.keyword = keyword;
    filter.isSystem = isSystem;
    return m_service.getPrescriptionTemplatesWithPagination(filter);
}

QCoro::Task<> TemplatesStore::loadPrescriptionTemplates(QString keyword) {
    m_keyword = keyword;
    const quint64 load = ++m_prescriptionLoad;
    for (PagedList* list : {&m_system, &m_personal}) {
        restart(*list);
        list->firstPagePending = true;
    }
    const quint64 systemGeneration = m_system.generation;
    const quint64 personalGeneration = m_personal.generation;
    m_loadingPrescription = true;
    Q_EMIT prescriptionTemplatesChanged();
    // A newer load or a reset restarts both lists and finishes the work itself.
    const bool systemLoaded = co_await loadFirstPage(true, systemGeneration, keyword);
    if (!systemLoaded)
        co_return;
    const bool personalLoaded = co_await loadFirstPage(false, personalGeneration, keyword);
    if (!personalLoaded)
        co_return;
    if (m_prescriptionLoad == load) {
        m_loadingPrescription = false;
        Q_EMIT prescriptionTemplatesChanged();
    }
}

QCoro::Task<bool> TemplatesStore::loadFirstPage(bool isSystem, quint64 generation,
                                                QString keyword) {
    const TemplatePage page = co_await fetchPage(isSystem, 1, keyword);
    PagedList& list = paged(isSystem);
    if (list.generation != generation)
        co_return false;
    list.firstPagePending = false;
    list.items = page.list;
    if (page.ok()) {
        list.loadedPages = 1;
        list.hasMore = page.list.size() >= pageSize;
    }
    Q_EMIT prescriptionTemplatesChanged();
    co_return true;
}

QCoro::Task<> TemplatesStore::loadMoreSystemTemplates() {
    return loadMore(true);
}

QCoro::Task<> TemplatesStore::loadMorePersonalTemplates() {
    return loadMore(false);
}

QCoro::Task<> TemplatesStore::loadMore(bool isSystem) {
    PagedList& list = paged(isSystem);
    if (list.loadingMore || !list.hasMore || list.firstPagePending)
        co_return;
    const quint64 generation = list.generation;
    const int page = list.loadedPages + 1;
    list.loadingMore = true;
    list.moreFailure.reset();
    Q_EMIT prescriptionTemplatesChanged();
    const TemplatePage result = co_await fetchPage(isSystem, page, m_keyword);
    if (list.generation != generation)
        co_return;
    list.loadingMore = false;
    if (result.ok()) {
        list.items.append(result.list);
        list.loadedPages = page;
        list.hasMore = result.list.size() >= pageSize;
    } else {
        list.moreFailure = result.failure;
    }
    Q_EMIT prescriptionTemplatesChanged();
}

QCoro::Task<bool> TemplatesStore::afterPhraseWrite(PhraseKind kind, QCoro::Task<bool> write) {
    const bool accepted = co_await std::move(write);
    if (accepted)
        co_await loadPhrases(kind, QString());
    co_return accepted;
}

QCoro::Task<bool> TemplatesStore::afterPrescriptionWrite(QCoro::Task<bool> write) {
    const bool accepted = co_await std::move(write);
    if (accepted)
        co_await loadPrescriptionTemplates(QString());
    co_return accepted;
}

QCoro::Task<bool> TemplatesStore::createSymptomTemplate(QString title, QString description) {
    return afterPhraseWrite(PhraseKind::Symptom, m_service.createSymptomTemplate(
                                                     std::move(title), std::move(description)));
}

QCoro::Task<bool> TemplatesStore::updateSymptomTemplate(qint64 id, QString title,
                                                        QString description) {
    return afterPhraseWrite(PhraseKind::Symptom, m_service.updateSymptomTemplate(
                                                     id, std::move(title), std::move(description)));
}

QCoro::Task<bool> TemplatesStore::deleteSymptomTemplate(qint64 id) {
    return afterPhraseWrite(PhraseKind::Symptom, m_service.deleteSymptomTemplate(id));
}

QCoro::Task<bool> TemplatesStore::createMedicalAdviceTemplate(QString title, QString description) {
    return afterPhraseWrite(PhraseKind::Advice, m_service.createMedicalAdviceTemplate(
                                                    std::move(title), std::move(description)));
}

QCoro::Task<bool> TemplatesStore::updateMedicalAdviceTemplate(qint64 id, QString title,
                                                              QString description) {
    return afterPhraseWrite(PhraseKind::Advice, m_service.updateMedicalAdviceTemplate(
                                                    id, std::move(title), std::move(description)));
}

QCoro::Task<bool> TemplatesStore::deleteMedicalAdviceTemplate(qint64 id) {
    return afterPhraseWrite(PhraseKind::Advice, m_service.deleteMedicalAdviceTemplate(id));
}

QCoro::Task<bool> TemplatesStore::createPrescriptionTemplate(PrescriptionTemplate tpl) {
    return afterPrescriptionWrite(m_service.createPrescriptionTemplate(std::move(tpl)));
}

QCoro::Task<bool> TemplatesStore::updatePrescriptionTemplate(qint64 id, PrescriptionTemplate tpl) {
    return afterPrescriptionWrite(m_service.updatePrescriptionTemplate(id, std::move(tpl)));
}

QCoro::Task<bool> TemplatesStore::deletePrescriptionTemplate(qint64 id) {
    return afterPrescriptionWrite(m_service.deletePrescriptionTemplate(id));
}

void TemplatesStore::reset() {
    for (PhraseLists* lists : {&m_symptom, &m_advice}) {
        ++lists->generation;
        lists->system.clear();
        lists->personal.clear();
        lists->loading = false;
    }
    for (PagedList* list : {&m_system, &m_personal}) {
        restart(*list);
        list->items.clear();
        list->firstPagePending = false;
    }
    ++m_prescriptionLoad;
    m_loadingPrescription = false;
    m_keyword.clear();
    Q_EMIT symptomTemplatesChanged();
    Q_EMIT adviceTemplatesChanged();
    Q_EMIT prescriptionTemplatesChanged();
}

} // namespace hc
