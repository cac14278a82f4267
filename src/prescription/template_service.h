#pragma once

#include "core/result.h"
#include "prescription/template_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

class ServiceClient;

// The service's template endpoints. Keeps no state; list reads yield empty lists on failure and
// writes yield whether the service accepted them.
class TemplateService {
public:
    enum class PhraseKind { Symptom, Advice };

    explicit TemplateService(ServiceClient& service) : m_service(service) {}

    QCoro::Task<QList<PhraseTemplate>> getPhraseTemplates(PhraseKind kind, TemplateFilter filter);
    QCoro::Task<bool> createPhraseTemplate(PhraseKind kind, QString title, QString description);
    QCoro::Task<bool> updatePhraseTemplate(PhraseKind kind, qint64 id, QString title,
                                           QString description);
    QCoro::Task<bool> deletePhraseTemplate(PhraseKind kind, qint64 id);

    QCoro::Task<QList<PhraseTemplate>> getSymptomTemplates(TemplateFilter filter);
    QCoro::Task<bool> createSymptomTemplate(QString title, QString description);
    QCoro::Task<bool> updateSymptomTemplate(qint64 id, QString title, QString description);
    QCoro::Task<bool> deleteSymptomTemplate(qint64 id);
    QCoro::Task<QList<PhraseTemplate>> getMedicalAdviceTemplates(TemplateFilter filter);
    QCoro::Task<bool> createMedicalAdviceTemplate(QString title, QString description);
    QCoro::Task<bool> updateMedicalAdviceTemplate(qint64 id, QString title, QString description);
    QCoro::Task<bool> deleteMedicalAdviceTemplate(qint64 id);

    QCoro::Task<TemplatePage> getPrescriptionTemplatesWithPagination(TemplateFilter filter);
    QCoro::Task<QList<PrescriptionTemplate>> getPrescriptionTemplates(TemplateFilter filter);
    // The first page of 20.
    QCoro::Task<QList<PrescriptionTemplate>> getSystemPrescriptionTemplates();
    QCoro::Task<QList<PrescriptionTemplate>> getPersonalPrescriptionTemplates();
    QCoro::Task<bool> createPrescriptionTemplate(PrescriptionTemplate tpl);
    QCoro::Task<bool> updatePrescriptionTemplate(qint64 id, PrescriptionTemplate tpl);
    QCoro::Task<bool> deletePrescriptionTemplate(qint64 id);
    // None when the template cannot be read.
    QCoro::Task<std::optional<PrescriptionTemplate>> getPrescriptionTemplateDetail(qint64 id);
    // The same, with the service's reason when it refused; an empty reason when the reply held
    // no template.
    QCoro::Task<Result<PrescriptionTemplate>> readPrescriptionTemplateDetail(qint64 id);

    QCoro::Task<QList<TemplateCategory>> getCategories();
    QCoro::Task<QList<DosageFormOption>> getDosageFormOptions();
    // Nothing is asked without a pharmacy; only catalogue entries with an id above 0.
    QCoro::Task<QList<TemplateHerbHit>> searchHerbsForTemplate(QString keyword, qint64 pharmacyId);

private:
    QCoro::Task<QList<PrescriptionTemplate>> firstPage(bool isSystem);

    ServiceClient& m_service;
};

} // namespace hc
