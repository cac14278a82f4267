#pragma once

#include "prescription/template_records.h"
#include "prescription/template_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class AuthStore;

// The signed-in doctor's templates, system ones and personal ones per kind. Loads may overlap (a
// keyword per keystroke, a further page during a fresh load): each list carries a generation, so
// only the newest load applies and a stale page is never appended. A failed further page keeps the
// list and its has-more flag and is remembered with its reason until the list is asked again; the
// next request asks for the same page. A screen asks again after a failure only when the doctor
// does, so an unreachable service is not asked in a loop.
//
// Screens observe symptomTemplatesChanged, adviceTemplatesChanged and
// prescriptionTemplatesChanged; each covers the lists and flags of its kind.
class TemplatesStore : public QObject {
    Q_OBJECT
public:
    using PhraseKind = TemplateService::PhraseKind;
    static constexpr int pageSize = 20;

    TemplatesStore(TemplateService& service, AuthStore& auth, QObject* parent = nullptr);

    const QList<PhraseTemplate>& systemSymptom() const { return m_symptom.system; }
    const QList<PhraseTemplate>& personalSymptom() const { return m_symptom.personal; }
    bool loadingSymptom() const { return m_symptom.loading; }
    const QList<PhraseTemplate>& systemAdvice() const { return m_advice.system; }
    const QList<PhraseTemplate>& personalAdvice() const { return m_advice.personal; }
    bool loadingAdvice() const { return m_advice.loading; }
    const QList<PrescriptionTemplate>& systemPrescription() const { return m_system.items; }
    const QList<PrescriptionTemplate>& personalPrescription() const { return m_personal.items; }
    bool loadingPrescription() const { return m_loadingPrescription; }
    bool systemHasMore() const { return m_system.hasMore; }
    bool personalHasMore() const { return m_personal.hasMore; }
    bool loadingMoreSystem() const { return m_system.loadingMore; }
    bool loadingMorePersonal() const { return m_personal.loadingMore; }
    // Why the last further page of that list failed; none after a success or a fresh load.
    const std::optional<QString>& systemMoreFailure() const { return m_system.moreFailure; }
    const std::optional<QString>& personalMoreFailure() const { return m_personal.moreFailure; }

    QCoro::Task<> loadSymptomTemplates(QString keyword = {});
    QCoro::Task<> loadMedicalAdviceTemplates(QString keyword = {});
    // Page 1 of the system list, then of the personal list.
    QCoro::Task<> loadPrescriptionTemplates(QString keyword = {});
    QCoro::Task<> loadMoreSystemTemplates();
    QCoro::Task<> loadMorePersonalTemplates();

    // Each write reloads its kind without keyword when the service accepted it.
    QCoro::Task<bool> createSymptomTemplate(QString title, QString description);
    QCoro::Task<bool> updateSymptomTemplate(qint64 id, QString title, QString description);
    QCoro::Task<bool> deleteSymptomTemplate(qint64 id);
    QCoro::Task<bool> createMedicalAdviceTemplate(QString title, QString description);
    QCoro::Task<bool> updateMedicalAdviceTemplate(qint64 id, QString title, QString description);
    QCoro::Task<bool> deleteMedicalAdviceTemplate(qint64 id);
    QCoro::Task<bool> createPrescriptionTemplate(PrescriptionTemplate tpl);
    QCoro::Task<bool> updatePrescriptionTemplate(qint64 id, PrescriptionTemplate tpl);
    QCoro::Task<bool> deletePrescriptionTemplate(qint64 id);

    // Forgets everything of the signed-in doctor; loads still under way are dropped.
    void reset();

Q_SIGNALS:
    void symptomTemplatesChanged();
    void adviceTemplatesChanged();
    void prescriptionTemplatesChanged();

private:
    struct PhraseLists {
        QList<PhraseTemplate> system;
        QList<PhraseTemplate> personal;
        bool loading = false;
        quint64 generation = 0;
    };
    struct PagedList {
        QList<PrescriptionTemplate> items;
        int loadedPages = 0;
        bool hasMore = true;
        bool loadingMore = false;
        bool firstPagePending = false;
        std::optional<QString> moreFailure;
        quint64 generation = 0;
    };

    PhraseLists& phrases(PhraseKind kind) {
        return kind == PhraseKind::Symptom ? m_symptom : m_advice;
    }
    PagedList& paged(bool isSystem) { return isSystem ? m_system : m_personal; }
    void emitPhrases(PhraseKind kind);
    static void restart(PagedList& list);

    QCoro::Task<> loadPhrases(PhraseKind kind, QString keyword);
    QCoro::Task<TemplatePage> fetchPage(bool isSystem, int page, QString keyword);
    // False when a newer load took the list over.
    QCoro::Task<bool> loadFirstPage(bool isSystem, quint64 generation, QString keyword);
    QCoro::Task<> loadMore(bool isSystem);
    QCoro::Task<bool> afterPhraseWrite(PhraseKind kind, QCoro::Task<bool> write);
    QCoro::Task<bool> afterPrescriptionWrite(QCoro::Task<bool> write);

    TemplateService& m_service;
    PhraseLists m_symptom;
    PhraseLists m_advice;
    PagedList m_system;
    PagedList m_personal;
    bool m_loadingPrescription = false;
    quint64 m_prescriptionLoad = 0;
    QString m_keyword;
};

} // namespace hc
