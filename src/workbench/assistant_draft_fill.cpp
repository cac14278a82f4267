#include "workbench/assistant_draft_fill.h"

#include "core/coerce.h"
#include "core/feedback.h"
#include "prescription/draft_frame_navigator.h"
#include "prescription/draft_store.h"
#include "prescription/herb_matcher.h"
#include "prescription/usage_lines.h"

#include <QPointer>

namespace hc {

namespace {

std::optional<QString> textMember(const QJsonObject& draft, const char* key) {
    const QJsonValue value = draft.value(QLatin1String(key));
    return isPresent(value) ? std::optional<QString>(toText(value)) : std::nullopt;
}

QList<ReorderItem> reorderItems(const QList<MedicineItem>& lines) {
    QList<ReorderItem> items;
    for (const MedicineItem& line : lines) {
        ReorderItem item;
        item.herb_id = line.id;
        item.herb_name = line.name;
        item.quantity = line.dosage;
        item.unit = line.unit;
        item.unit_price = line.price;
        item.note = line.note;
        items.append(item);
    }
    return items;
}

QList<TemplateHerb> draftHerbs(const QJsonObject& draft) {
    QList<TemplateHerb> herbs;
    for (const QJsonValue& entry : asList(draft.value(u"items"))) {
        const QJsonObject item = asRecord(entry);
        TemplateHerb herb;
        herb.name = toText(item.value(u"herb_name"));
        const QJsonValue quantity = item.value(u"quantity");
        herb.dosage = toNumber(isPresent(quantity) ? quantity : item.value(u"dosage"), 0);
        const QString unit = toText(item.value(u"unit")).trimmed();
        herb.unit = unit.isEmpty() ? QStringLiteral("g") : unit;
        herb.note = textMember(item, "note");
        const qint64 id = toInt(item.value(u"herb_id"), 0);
        if (id > 0)
            herb.matchedId = id;
        herbs.append(herb);
    }
    return herbs;
}

// Announces the matching of recognised herbs for as long as it lives, however the fill ends.
class MatchingScope {
public:
    explicit MatchingScope(AssistantDraftFill& fill) : m_fill(&fill) {
        Q_EMIT fill.recognitionMatching(true);
    }
    ~MatchingScope() { release(); }
    MatchingScope(const MatchingScope&) = delete;
    MatchingScope& operator=(const MatchingScope&) = delete;
    void release() {
        if (m_fill)
            Q_EMIT m_fill->recognitionMatching(false);
        m_fill = nullptr;
    }

private:
    QPointer<AssistantDraftFill> m_fill;
};

std::optional<qint64> selectedPharmacyId(const DraftStore& drafts) {
    const auto& selected = drafts.state().selectedPharmacy;
    return selected ? std::optional<qint64>(selected->id) : std::nullopt;
}

} // namespace

ReorderData reorderDataFromDraft(const QJsonObject& draft) {
    ReorderData data;
    data.patient_name = textMember(draft, "patient_name");
    data.patient_phone = textMember(draft, "patient_phone");
    data.patient_gender = textMember(draft, "patient_gender");
    data.symptoms = textMember(draft, "symptoms");
    data.syndrome = textMember(draft, "syndrome");
    if (isPresent(draft.value(u"patient_age")))
        data.patient_age = toNumber(draft.value(u"patient_age"), 0);
    const qint64 pharmacyId = toInt(draft.value(u"pharmacy_id"), 0);
    if (pharmacyId > 0)
        data.pharmacy_id = pharmacyId;
    data.pharmacy_name = textMember(draft, "pharmacy_name");
    data.doses = draft.value(u"doses");
    if (data.doses.isUndefined())
        data.doses = QJsonValue::Null;
    data.prescription_notes = textMember(draft, "prescription_notes");
    data.dosage_form = textMember(draft, "dosage_form");
    data.medical_advice = textMember(draft, "medical_advice");
    return data;
}

AssistantDraftFill::AssistantDraftFill(DraftStore& drafts, HerbCatalogue& catalogue,
                                       Feedback& feedback, Router& router, QObject* parent)
    : QObject(parent), m_drafts(drafts), m_catalogue(catalogue), m_feedback(feedback),
      m_router(router) {}

void AssistantDraftFill::setRunning(bool running) {
    m_running = running;
    Q_EMIT runningChanged(running);
}

QCoro::Task<bool> AssistantDraftFill::loadDraft(QJsonObject draft) {
    if (draft.isEmpty() || m_running)
        co_return false;
    setRunning(true);
    // The stores, the feedback and the router live for the whole run; this object may not.
    QPointer<AssistantDraftFill> self(this);
    DraftStore& drafts = m_drafts;
    Feedback& feedback = m_feedback;
    Router& router = m_router;
    HerbCatalogue& catalogue = m_catalogue;

    QString problem;
    bool opened = false;
    BusyScope busy(feedback, QStringLiteral("正在生成开方草稿..."), this);
    if (drafts.state().pharmacies.isEmpty())
        co_await drafts.loadPharmacies();
    const std::optional<qint64> selectedBefore = selectedPharmacyId(drafts);
    const qint64 wanted = toInt(draft.value(u"pharmacy_id"), 0);
    std::optional<Pharmacy> pharmacy;
    for (const Pharmacy& candidate : drafts.state().pharmacies)
        if (wanted > 0 && candidate.id == wanted)
            pharmacy = candidate;
    if (wanted <= 0) {
        if (drafts.state().selectedPharmacy)
            pharmacy = drafts.state().selectedPharmacy;
        else if (!drafts.state().pharmacies.isEmpty())
            pharmacy = drafts.state().pharmacies.first();
    }
    if (!pharmacy) {
        problem = QStringLiteral("原药房不可用，请核对后重新生成草稿");
    } else {
        const Outcome<QList<MedicineItem>> matched =
            co_await matchTemplateHerbs(catalogue, draftHerbs(draft), pharmacy->id);
        if (!matched) {
            problem = matched.failure().shownText(QStringLiteral("药材匹配失败"));
        } else if (selectedPharmacyId(drafts) != selectedBefore) {
            problem = QStringLiteral("药房已切换，请重新填充草稿");
        } else {
            busy.release();
            ReorderData data = reorderDataFromDraft(draft);
            data.pharmacy_id = pharmacy->id;
            data.medical_advice =
                appendHerbNotes(data.medical_advice.value_or(QString()), matched.value());
            data.items = reorderItems(matched.value());
            opened = co_await startFollowUp(drafts, feedback, router, self, data);
            if (opened)
                feedback.success(QStringLiteral("AI处方草稿已填充，请核对后提交"));
        }
    }
    if (!problem.isNull()) {
        busy.release();
        feedback.error(QStringLiteral("填充处方草稿失败：%1").arg(problem));
    }
    if (self)
        setRunning(false);
    co_return opened;
}

QCoro::Task<bool> AssistantDraftFill::fillRecognition(RecognitionResult confirmed) {
    if (m_running)
        co_return false;
    setRunning(true);
    QPointer<AssistantDraftFill> self(this);
    DraftStore& drafts = m_drafts;
    Feedback& feedback = m_feedback;
    Router& router = m_router;
    HerbCatalogue& catalogue = m_catalogue;

    QString problem;
    bool opened = false;
    MatchingScope matching(*this);
    if (drafts.state().pharmacies.isEmpty())
        co_await drafts.loadPharmacies();
    const std::optional<qint64> selectedBefore = selectedPharmacyId(drafts);
    std::optional<Pharmacy> pharmacy = drafts.state().selectedPharmacy;
    if (!pharmacy && !drafts.state().pharmacies.isEmpty())
        pharmacy = drafts.state().pharmacies.first();
    if (!pharmacy) {
        problem = QStringLiteral("请先选择药房");
    } else {
        const Outcome<RecognitionMatch> matched =
            co_await matchRecognizedHerbs(catalogue, confirmed.medicines, pharmacy->id);
        if (!matched) {
            problem = matched.failure().shownText(QStringLiteral("药材匹配失败"));
        } else if (selectedPharmacyId(drafts) != selectedBefore) {
            problem = QStringLiteral("药房已切换，请重新确认识方结果");
        } else {
            matching.release();
            const RecognitionMatch& lines = matched.value();
            const RecognizedPatient& patient = confirmed.patientInfo;
            ReorderData data;
            data.from_ocr = true;
            data.pending_ocr_medicines = lines.pending;
            data.patient_name = patient.name.trimmed();
            data.patient_phone = patient.phone.trimmed();
            data.patient_age = patient.age;
            data.patient_gender = patient.gender;
            data.symptoms = patient.symptoms.trimmed();
            data.syndrome = patient.syndrome.trimmed();
            data.doses = confirmed.doses;
            data.pharmacy_id = pharmacy->id;
            data.medical_advice = appendHerbNotes(confirmed.medicalAdvice.trimmed(), lines.matched);
            data.prescription_notes = QString();
            data.items = reorderItems(lines.matched);
            opened = co_await startFollowUp(drafts, feedback, router, self, data);
            if (opened)
                feedback.success(QStringLiteral("已导入 %1 味药材，%2 味待核对")
                                     .arg(lines.matched.size())
                                     .arg(lines.pending.size()));
        }
    }
    if (!problem.isNull()) {
        matching.release();
        feedback.error(QStringLiteral("识方填充失败：%1").arg(problem));
    }
    if (self)
        setRunning(false);
    co_return opened;
}

} // namespace hc
