#include "prescription/medicine_editor.h"

#include "core/coerce.h"
#include "core/feedback.h"
#include "prescription/draft_store.h"
#include "prescription/herb_matcher.h"
#include "prescription/price_view.h"
#include "prescription/template_herbs.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

const QString switchingText = QStringLiteral("正在切换药房，请稍候");
const QString noPharmacyText = QStringLiteral("请先选择药房");

void timerDeferral(int ms, QObject* context, std::function<void()> fire) {
    QTimer::singleShot(ms, context, std::move(fire));
}

bool hasDosage(double dosage) {
    return std::isfinite(dosage) && dosage > 0;
}

} // namespace

QString herbNamesText(const QStringList& names) {
    const QString separator = QStringLiteral("、");
    if (names.size() <= 3)
        return names.join(separator);
    return QStringLiteral("%1等%2味药材").arg(names.mid(0, 3).join(separator)).arg(names.size());
}

QString shortPendingReason(const QString& reason) {
    if (reason.contains(QStringLiteral("药库没有匹配")))
        return QStringLiteral("当前药房未找到匹配药材，请核对药名");
    if (reason.contains(QStringLiteral("唯一匹配")) || reason.contains(QStringLiteral("唯一同名")))
        return QStringLiteral("药材无法唯一匹配，请手动核对");
    return reason;
}

MedicineEditor::MedicineEditor(DraftStore& draft, HerbCatalogue& catalogue, Feedback& feedback,
                               QObject* parent)
    : QObject(parent), m_draft(draft), m_catalogue(catalogue), m_feedback(feedback),
      m_defer(timerDeferral) {
    setLines(draft.state().selectedMedicines);
    for (const PendingMedicine& herb : draft.state().pendingOcrMedicines)
        m_pending.append({m_nextKey++, herb});
    // Pregnancy cautions depend on the patient, who may change while the page is kept.
    connect(&draft, &DraftStore::changed, this, [this](DraftStore::Aspects aspects) {
        if (aspects & DraftStore::Aspect::Patient)
            Q_EMIT stateChanged();
    });
}

// ---- working copy --------------------------------------------------------------------------

QList<MedicineItem> MedicineEditor::items() const {
    QList<MedicineItem> result;
    result.reserve(m_lines.size());
    for (const Line& line : m_lines)
        result.append(line.item);
    return result;
}

QList<PendingMedicine> MedicineEditor::pendingHerbs() const {
    QList<PendingMedicine> result;
    for (const Pending& entry : m_pending)
        result.append(entry.herb);
    return result;
}

QList<HerbSafetyFinding> MedicineEditor::safetyFindings() const {
    return checkHerbSafety(items(), m_draft.state().patientInfo,
                           m_draft.state().dosageForm.key.value_or(QString()));
}

std::optional<qsizetype> MedicineEditor::lineIndex(quint64 key) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].key == key)
            return i;
    return std::nullopt;
}

bool MedicineEditor::isAdded(qint64 id) const {
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [id](const Line& line) { return line.item.id == id; });
}

void MedicineEditor::setLines(const QList<MedicineItem>& items) {
    m_lines.clear();
    for (const MedicineItem& item : items)
        m_lines.append({m_nextKey++, item});
    Q_EMIT linesChanged();
}

std::optional<qint64> MedicineEditor::pharmacyId() const {
    const auto& pharmacy = m_draft.state().selectedPharmacy;
    if (!pharmacy)
        return std::nullopt;
    return pharmacy->id;
}

// ---- search --------------------------------------------------------------------------------

void MedicineEditor::typeKeyword(const QString& text) {
    m_keyword = text;
    const quint64 generation = ++m_searchGeneration;
    m_results.clear();
    m_searching = false;
    m_awaiting = !text.trimmed().isEmpty();
    m_draft.searchMedicines(QString()); // a blank search ends at once
    Q_EMIT searchChanged();
    m_defer(searchDelayMs, this, [this, generation, text] {
        if (generation == m_searchGeneration && text == m_keyword)
            search(text);
    });
}

void MedicineEditor::submitKeyword(const QString& text) {
    m_keyword = text;
    search(text);
}

QCoro::Task<> MedicineEditor::search(QString keyword) {
    const quint64 generation = ++m_searchGeneration;
    m_awaiting = false;
    if (keyword.trimmed().isEmpty()) {
        m_results.clear();
        m_error.clear();
        m_searching = false;
        Q_EMIT searchChanged();
        co_return;
    }
    if (!pharmacyId()) {
        m_error = noPharmacyText;
        m_results.clear();
        m_searching = false;
        Q_EMIT searchChanged();
        co_return;
    }
    m_searching = true;
    m_error.clear();
    Q_EMIT searchChanged();
    QPointer<MedicineEditor> self(this);
    co_await m_draft.searchMedicines(keyword);
    if (!self || generation != m_searchGeneration)
        co_return;
    m_results = m_draft.state().searchResults;
    m_searching = false;
    Q_EMIT searchChanged();
}

void MedicineEditor::clearSearch() {
    ++m_searchGeneration;
    m_awaiting = false;
    m_searching = false;
    m_error.clear();
    m_results.clear();
    m_keyword.clear();
    Q_EMIT searchChanged();
}

// ---- prices --------------------------------------------------------------------------------

void MedicineEditor::setCoefficient(double multiplier) {
    m_coefficient = PriceView(multiplier).coefficient();
    Q_EMIT stateChanged();
}

void MedicineEditor::toggleRealPrice() {
    if (m_coefficient == 1)
        return;
    m_showRealPrice = !m_showRealPrice;
    Q_EMIT stateChanged();
}

double MedicineEditor::shownPrice(const MedicineItem& item) const {
    if (m_coefficient == 1 || m_showRealPrice)
        return item.price;
    return item.price * m_coefficient;
}

double MedicineEditor::totalDosage() const {
    double sum = 0;
    for (const Line& line : m_lines)
        if (hasDosage(line.item.dosage))
            sum += line.item.dosage;
    return sum;
}

double MedicineEditor::estimate() const {
    double sum = 0;
    for (const Line& line : m_lines)
        if (hasDosage(line.item.dosage))
            sum += shownPrice(line.item) * line.item.dosage;
    return sum;
}

// ---- state ---------------------------------------------------------------------------------

void MedicineEditor::setBusy(bool busy) {
    m_busy = busy;
    Q_EMIT stateChanged();
}

bool MedicineEditor::refusedWhileSwitching() {
    if (!m_switching)
        return false;
    m_feedback.warning(switchingText);
    return true;
}

bool MedicineEditor::beginRecognition() {
    if (m_busy || refusedWhileSwitching())
        return false;
    if (!pharmacyId()) {
        m_feedback.error(noPharmacyText);
        return false;
    }
    setBusy(true);
    return true;
}

void MedicineEditor::endRecognition() {
    setBusy(false);
}

// ---- editing -------------------------------------------------------------------------------

void MedicineEditor::addHit(const MedicineItem& hit) {
    if (refusedWhileSwitching())
        return;
    if (isAdded(hit.id)) {
        m_feedback.error(QStringLiteral("该药材已添加，请在右侧调整用量"));
        return;
    }
    MedicineItem line = hit;
    line.dosage = 0; // the doctor enters it
    if (const auto& pharmacy = m_draft.state().selectedPharmacy) {
        line.pharmacyId = pharmacy->id;
        line.pharmacyName = pharmacy->name;
    }
    m_lines.append({m_nextKey++, line});
    Q_EMIT linesChanged();
}

void MedicineEditor::setDosage(quint64 key, double dosage) {
    if (refusedWhileSwitching())
        return;
    const auto index = lineIndex(key);
    if (!index || !std::isfinite(dosage) || dosage < 0)
        return;
    m_lines[*index].item.dosage = dosage;
    Q_EMIT linesChanged();
}

void MedicineEditor::stepDosage(quint64 key, int step) {
    const auto index = lineIndex(key);
    if (!index)
        return;
    const double dosage = m_lines[*index].item.dosage;
    // A step that would go below nothing leaves the dosage as it is (0.5 g stays 0.5 g).
    if (step < 0 && !(dosage + step >= 0))
        return;
    setDosage(key, dosage + step);
}

bool MedicineEditor::commitDosageText(quint64 key, const QString& text) {
    if (refusedWhileSwitching())
        return false;
    const std::optional<double> value = parseDecimal(text);
    if (!value || !hasDosage(*value) || !lineIndex(key))
        return false;
    setDosage(key, *value);
    return true;
}

void MedicineEditor::setNote(quint64 key, const QString& text) {
    if (refusedWhileSwitching())
        return;
    const auto index = lineIndex(key);
    if (!index)
        return;
    const std::optional<QString> note = cleanNote(text);
    if (m_lines[*index].item.note == note)
        return;
    m_lines[*index].item.note = note;
    Q_EMIT linesChanged();
}

void MedicineEditor::removeLine(quint64 key) {
    const auto index = lineIndex(key);
    if (!index)
        return;
    m_lines.removeAt(*index);
    Q_EMIT linesChanged();
}

void MedicineEditor::clearLines() {
    m_lines.clear();
    Q_EMIT linesChanged();
}

void MedicineEditor::setPendingName(quint64 key, const QString& name) {
    for (Pending& entry : m_pending)
        if (entry.key == key)
            entry.herb.name = name;
}

void MedicineEditor::setPendingDosageText(quint64 key, const QString& text) {
    for (Pending& entry : m_pending)
        if (entry.key == key) {
            entry.herb.dosage = parseDecimal(text).value_or(0);
            entry.herb.unit = QStringLiteral("g");
        }
}

QCoro::Task<> MedicineEditor::removePending(quint64 key) {
    if (m_busy)
        co_return;
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [key](const Pending& entry) { return entry.key == key; });
    if (found == m_pending.end())
        co_return;
    const QString name = found->herb.name.trimmed().isEmpty() ? QStringLiteral("未命名药材")
                                                              : found->herb.name.trimmed();
    ConfirmOptions options;
    options.title = QStringLiteral("移除待核对药材？");
    options.content =
        QStringLiteral("「%1」尚未加入处方。请确认已手动补齐或无需添加，再移除此项。").arg(name);
    options.confirmText = QStringLiteral("确认移除");
    options.cancelText = QStringLiteral("继续核对");
    options.icon = ConfirmIcon::Warning;
    QPointer<MedicineEditor> self(this);
    const bool confirmed = co_await m_feedback.askConfirm(options);
    if (!self || !confirmed || m_busy)
        co_return;
    const auto removed = std::remove_if(m_pending.begin(), m_pending.end(),
                                        [key](const Pending& entry) { return entry.key == key; });
    if (removed == m_pending.end())
        co_return;
    m_pending.erase(removed, m_pending.end());
    Q_EMIT pendingChanged();
}

// ---- flows ---------------------------------------------------------------------------------

QCoro::Task<> MedicineEditor::switchPharmacy(qint64 id) {
    if (m_busy)
        co_return;
    const QList<Pharmacy>& pharmacies = m_draft.state().pharmacies;
    const auto chosen = std::find_if(pharmacies.begin(), pharmacies.end(),
                                     [id](const Pharmacy& pharmacy) { return pharmacy.id == id; });
    if (chosen == pharmacies.end())
        co_return;
    const Pharmacy pharmacy = *chosen;
    const quint64 generation = ++m_switchGeneration;
    m_switching = true;
    clearSearch();
    Q_EMIT stateChanged();

    QPointer<MedicineEditor> self(this);
    Feedback& feedback = m_feedback;
    const QList<Line> source = m_lines;
    QList<MedicineItem> rematched;
    std::optional<QString> failure;
    if (!source.isEmpty()) {
        QList<MedicineItem> copies;
        for (const Line& line : source)
            copies.append(line.item);
        const auto result = co_await updateMedicinesPrices(m_catalogue, copies, pharmacy.id);
        if (!self)
            co_return;
        if (result)
            rematched = result.value();
        else
            failure = result.failure().message;
    }
    if (generation != m_switchGeneration)
        co_return;
    if (!failure) {
        const Status switched = co_await m_draft.selectPharmacy(pharmacy);
        if (!self)
            co_return;
        if (generation != m_switchGeneration)
            co_return;
        if (!switched)
            failure = switched.error();
        else if (pharmacyId() == pharmacy.id) {
            clearSearch();
            // Only the lines the doctor still has come back; a removal during the switch holds.
            QList<Line> kept;
            for (qsizetype i = 0; i < source.size(); ++i)
                if (lineIndex(source[i].key))
                    kept.append({source[i].key, rematched.value(i)});
            m_lines = kept;
            Q_EMIT linesChanged();
        }
    }
    if (failure)
        feedback.error(*failure);
    m_switching = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> MedicineEditor::applyTemplate(PrescriptionTemplate tpl) {
    if (refusedWhileSwitching())
        co_return;
    const auto pharmacy = pharmacyId();
    if (!pharmacy) {
        m_feedback.error(noPharmacyText);
        co_return;
    }
    const quint64 generation = m_switchGeneration;
    QPointer<MedicineEditor> self(this);
    Feedback& feedback = m_feedback;
    BusyScope busy(feedback, QStringLiteral("正在应用模板..."), this);
    const auto matched =
        co_await matchTemplateHerbs(m_catalogue, templateHerbs(tpl.items), *pharmacy);
    busy.release();
    if (!self)
        co_return;
    QString problem;
    if (!matched)
        problem = matched.failure().message;
    else if (generation != m_switchGeneration || pharmacyId() != pharmacy)
        problem = QStringLiteral("药房已切换，请重新应用模板");
    if (!problem.isEmpty()) {
        feedback.error(QStringLiteral("应用模板失败：%1").arg(problem));
        co_return;
    }
    setLines(mergeMedicineItems(matched.value()));
    m_formNeedsReset = true;
    const QString title = tpl.title.trimmed().isEmpty() ? tpl.name : tpl.title;
    feedback.success(QStringLiteral("已应用「%1」，共 %2 味药材").arg(title).arg(m_lines.size()));
}

QCoro::Task<bool> MedicineEditor::importHerbs(QList<RecognizedMedicine> herbs,
                                              bool replacePending) {
    if (m_busy || herbs.isEmpty())
        co_return false;
    if (refusedWhileSwitching())
        co_return false;
    const auto pharmacy = pharmacyId();
    if (!pharmacy) {
        m_feedback.error(noPharmacyText);
        co_return false;
    }
    const quint64 generation = m_switchGeneration;
    QPointer<MedicineEditor> self(this);
    Feedback& feedback = m_feedback;
    BusyScope busy(feedback, QStringLiteral("正在匹配药材..."), this);
    setBusy(true);
    const auto match = co_await matchRecognizedHerbs(m_catalogue, herbs, *pharmacy);
    busy.release();
    if (!self)
        co_return false;
    setBusy(false);
    QString problem;
    if (!match)
        problem = match.failure().message;
    else if (generation != m_switchGeneration || pharmacyId() != pharmacy)
        problem = QStringLiteral("药房已切换，请重新确认识方结果");
    if (!problem.isEmpty()) {
        feedback.error(QStringLiteral("匹配药材失败：%1").arg(problem));
        co_return false;
    }
    setLines(mergeMedicineItems(items() + match.value().matched));
    if (replacePending)
        m_pending.clear();
    for (const PendingMedicine& herb : match.value().pending)
        m_pending.append({m_nextKey++, herb});
    Q_EMIT pendingChanged();
    m_formNeedsReset = true;
    feedback.success(QStringLiteral("已导入 %1 味药材，%2 味待处理")
                         .arg(match.value().matched.size())
                         .arg(match.value().pending.size()));
    co_return true;
}

QCoro::Task<bool> MedicineEditor::rematchPending() {
    return importHerbs(pendingHerbs(), true);
}

bool MedicineEditor::finish() {
    if (m_busy)
        return false;
    if (refusedWhileSwitching())
        return false;
    const QList<MedicineItem> merged = mergeMedicineItems(items());
    if (merged.size() < m_lines.size())
        setLines(merged);
    if (merged.isEmpty() && m_pending.isEmpty()) {
        m_feedback.error(QStringLiteral("请至少添加一味药材"));
        return false;
    }
    if (std::any_of(merged.begin(), merged.end(),
                    [](const MedicineItem& item) { return item.id <= 0; })) {
        m_feedback.error(QStringLiteral("请先匹配所有药材后再完成"));
        return false;
    }
    QStringList missing;
    for (const MedicineItem& item : merged)
        if (!hasDosage(item.dosage))
            missing.append(item.name);
    if (!missing.isEmpty()) {
        m_feedback.error(QStringLiteral("请填写「%1」的用量").arg(herbNamesText(missing)));
        return false;
    }
    m_draft.replaceMedicines(merged);
    m_draft.setPendingOcrMedicines(pendingHerbs());
    if (m_formNeedsReset)
        m_draft.resetDosageFormSelection();
    return true;
}

} // namespace hc
