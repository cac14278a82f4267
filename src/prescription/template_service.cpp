#include "prescription/template_service.h"

#include "core/coerce.h"
#include "core/service_client.h"
#include "core/url.h"

namespace hc {

namespace {

using PhraseKind = TemplateService::PhraseKind;

QString phraseRoot(PhraseKind kind) {
    return kind == PhraseKind::Symptom ? QStringLiteral("/template-management/symptoms")
                                       : QStringLiteral("/template-management/advice");
}

QString withId(const QString& root, qint64 id) {
    return root + u'/' + encodeSegment(QString::number(id));
}

const QString& prescriptionRoot() {
    static const QString root = QStringLiteral("/prescription/templates");
    return root;
}

QJsonObject phraseBody(const QString& title, const QString& description) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("description"), description}};
}

template <typename T> QList<T> readList(const QJsonValue& list) {
    QList<T> records;
    for (const QJsonValue& entry : asList(list))
        records.append(T::fromJson(entry));
    return records;
}

} // namespace

QCoro::Task<QList<PhraseTemplate>> TemplateService::getPhraseTemplates(PhraseKind kind,
                                                                       TemplateFilter filter) {
    const ServiceResult reply = co_await m_service.get(phraseRoot(kind), filter.toQuery());
    co_return reply.success ? readList<PhraseTemplate>(asRecord(reply.data).value(u"list"))
                            : QList<PhraseTemplate>();
}

QCoro::Task<bool> TemplateService::createPhraseTemplate(PhraseKind kind, QString title,
                                                        QString description) {
    const ServiceResult reply =
        co_await m_service.post(phraseRoot(kind), phraseBody(title, description));
    co_return reply.success;
}

QCoro::Task<bool> TemplateService::updatePhraseTemplate(PhraseKind kind, qint64 id, QString title,
                                                        QString description) {
    const ServiceResult reply =
        co_await m_service.put(withId(phraseRoot(kind), id), phraseBody(title, description));
    co_return reply.success;
}

QCoro::Task<bool> TemplateService::deletePhraseTemplate(PhraseKind kind, qint64 id) {
    const ServiceResult reply = co_await m_service.del(withId(phraseRoot(kind), id));
    co_return reply.success;
}

QCoro::Task<QList<PhraseTemplate>> TemplateService::getSymptomTemplates(TemplateFilter filter) {
    return getPhraseTemplates(PhraseKind::Symptom, std::move(filter));
}

QCoro::Task<bool> TemplateService::createSymptomTemplate(QString title, QString description) {
    return createPhraseTemplate(PhraseKind::Symptom, std::move(title), std::move(description));
}

QCoro::Task<bool> TemplateService::updateSymptomTemplate(qint64 id, QString title,
                                                         QString description) {
    return updatePhraseTemplate(PhraseKind::Symptom, id, std::move(title), std::move(description));
}

QCoro::Task<bool> TemplateService::deleteSymptomTemplate(qint64 id) {
    return deletePhraseTemplate(PhraseKind::Symptom, id);
}

QCoro::Task<QList<PhraseTemplate>>
TemplateService::getMedicalAdviceTemplates(TemplateFilter filter) {
    return getPhraseTemplates(PhraseKind::Advice, std::move(filter));
}

QCoro::Task<bool> TemplateService::createMedicalAdviceTemplate(QString title, QString description) {
    return createPhraseTemplate(PhraseKind::Advice, std::move(title), std::move(description));
}

QCoro::Task<bool> TemplateService::updateMedicalAdviceTemplate(qint64 id, QString title,
                                                               QString description) {
    return updatePhraseTemplate(PhraseKind::Advice, id, std::move(title), std::move(description));
}

QCoro::Task<bool> TemplateService::deleteMedicalAdviceTemplate(qint64 id) {
    return deletePhraseTemplate(PhraseKind::Advice, id);
}

QCoro::Task<TemplatePage>
TemplateService::getPrescriptionTemplatesWithPagination(TemplateFilter filter) {
    const ServiceResult reply = co_await m_service.get(prescriptionRoot(), filter.toQuery());
    TemplatePage page;
    page.page = filter.page;
    page.pageSize = filter.pageSize;
    if (!reply.success) {
        page.failure = reply.message;
        co_return page;
    }
    const QJsonObject data = asRecord(reply.data);
    page.list = readList<PrescriptionTemplate>(data.value(u"list"));
    const QJsonValue total = data.value(u"total");
    page.total = total.isDouble() ? toInt(total) : 0;
    page.page = static_cast<int>(toInt(data.value(u"page"), filter.page));
    page.pageSize = static_cast<int>(toInt(data.value(u"page_size"), filter.pageSize));
    co_return page;
}

QCoro::Task<QList<PrescriptionTemplate>>
TemplateService::getPrescriptionTemplates(TemplateFilter filter) {
    const TemplatePage page = co_await getPrescriptionTemplatesWithPagination(std::move(filter));
    co_return page.list;
}

QCoro::Task<QList<PrescriptionTemplate>> TemplateService::firstPage(bool isSystem) {
    TemplateFilter filter;
    filter.isSystem = isSystem;
    return getPrescriptionTemplates(filter);
}

QCoro::Task<QList<PrescriptionTemplate>> TemplateService::getSystemPrescriptionTemplates() {
    return firstPage(true);
}

QCoro::Task<QList<PrescriptionTemplate>> TemplateService::getPersonalPrescriptionTemplates() {
    return firstPage(false);
}

QCoro::Task<bool> TemplateService::createPrescriptionTemplate(PrescriptionTemplate tpl) {
    const ServiceResult reply = co_await m_service.post(prescriptionRoot(), tpl.toRequestBody());
    co_return reply.success;
}

QCoro::Task<bool> TemplateService::updatePrescriptionTemplate(qint64 id, PrescriptionTemplate tpl) {
    const ServiceResult reply =
        co_await m_service.put(withId(prescriptionRoot(), id), tpl.toRequestBody());
    co_return reply.success;
}

QCoro::Task<bool> TemplateService::deletePrescriptionTemplate(qint64 id) {
    const ServiceResult reply = co_await m_service.del(withId(prescriptionRoot(), id));
    co_return reply.success;
}

QCoro::Task<std::optional<PrescriptionTemplate>>
TemplateService::getPrescriptionTemplateDetail(qint64 id) {
    const Result<PrescriptionTemplate> detail = co_await readPrescriptionTemplateDetail(id);
    if (!detail)
        co_return std::nullopt;
    co_return detail.value();
}

QCoro::Task<Result<PrescriptionTemplate>>
TemplateService::readPrescriptionTemplateDetail(qint64 id) {
    const ServiceResult reply = co_await m_service.get(withId(prescriptionRoot(), id));
    if (!reply.success)
        co_return Result<PrescriptionTemplate>::fail(reply.message);
    if (!reply.data.isObject())
        co_return Result<PrescriptionTemplate>::fail(QString());
    co_return Result<PrescriptionTemplate>::ok(PrescriptionTemplate::fromJson(reply.data));
}

QCoro::Task<QList<TemplateCategory>> TemplateService::getCategories() {
    const ServiceResult reply =
        co_await m_service.get(QStringLiteral("/template-management/categories"));
    if (!reply.success)
        co_return QList<TemplateCategory>();
    // The list comes bare or wrapped in a page.
    co_return readList<TemplateCategory>(
        reply.data.isArray() ? reply.data : asRecord(reply.data).value(u"list"));
}

QCoro::Task<QList<DosageFormOption>> TemplateService::getDosageFormOptions() {
    const ServiceResult reply =
        co_await m_service.get(QStringLiteral("/prescription/dosage-forms"));
    co_return reply.success ? readList<DosageFormOption>(reply.data) : QList<DosageFormOption>();
}

QCoro::Task<QList<TemplateHerbHit>> TemplateService::searchHerbsForTemplate(QString keyword,
                                                                            qint64 pharmacyId) {
    QList<TemplateHerbHit> hits;
    if (pharmacyId <= 0)
        co_return hits;
    const Query query{{QStringLiteral("keyword"), keyword},
                      {QStringLiteral("pharmacy_id"), QString::number(pharmacyId)}};
    const ServiceResult reply =
        co_await m_service.get(QStringLiteral("/prescription/medicines/search"), query);
    if (!reply.success)
        co_return hits;
    for (const QJsonValue& entry : asList(asRecord(reply.data).value(u"list"))) {
        const QJsonObject record = asRecord(entry);
        const qint64 id = toInt(record.value(u"id"));
        if (id > 0)
            hits.append({id, toText(record.value(u"name")),
                         toText(record.value(u"unit"), QStringLiteral("g")),
                         toText(record.value(u"category"))});
    }
    co_return hits;
}

} // namespace hc
