#include "prescription/fee_preview.h"

#include "core/coerce.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_service.h"
#include "prescription/usage_vocabulary.h"

#include <QPointer>

#include <cmath>

namespace hc {

namespace {

constexpr double carryBagFee = 1.5; // yuan per dose

QString paramText(const QJsonObject& params, const QString& key) {
    return toText(params.value(key)).trimmed();
}

QString money(double yuan) {
    return u'¥' + QString::number(yuan, 'f', 2);
}

bool isPlainPill(const QString& key) {
    return key == u"powder" || key == u"pill-water" || key == u"pill-honey" ||
           key == u"pill-big-honey";
}

bool isConcentratedPill(const QString& key) {
    return key == u"pill-concentrated" || key == u"pill-concentrated-honey" ||
           key == u"pill-concentrated-big-honey";
}

// The carry-bag rows, added when the doctor asked for bags; yields their fee.
double addCarryBag(QList<ProcessingDetail>& rows, const QJsonObject& params, int doses) {
    if (!isTruthyChoice(params.value(u"need_carry_bag")))
        return 0;
    const double fee = doses * carryBagFee;
    rows.append({QStringLiteral("手提袋"), QStringLiteral("需要")});
    rows.append({QStringLiteral("手提袋数量"), QStringLiteral("%1个").arg(doses)});
    rows.append({QStringLiteral("手提袋费"), money(fee)});
    return fee;
}

const QString pending = QStringLiteral("待计算");
const QString baseFee = QStringLiteral("基础制作费");

} // namespace

bool isWholeDoses(double doses) {
    return doses > 0 && std::isfinite(doses) && std::floor(doses) == doses;
}

FeeBreakdown localFeeEstimate(const QString& formKey, const QJsonObject& params, int doses,
                              double herbWeightPerDose) {
    FeeBreakdown fee;
    QList<ProcessingDetail>& rows = fee.rows;
    rows.append(
        {QStringLiteral("药材总重量"), QString::number(herbWeightPerDose * doses, 'f', 1) + u'g'});
    const QString weight = paramText(params, QStringLiteral("package_weight"));
    const QString count = paramText(params, QStringLiteral("package_count"));
    if (formKey == u"raw") {
        rows.append({QStringLiteral("制作方式"), QStringLiteral("不代煎（原药材发货）")});
        rows.append({QStringLiteral("制作费"), QStringLiteral("¥0")});
    } else if (formKey == u"decoction") {
        const QString volume = paramText(params, QStringLiteral("package_volume"));
        rows.append({QStringLiteral("包装量"),
                     (volume.isEmpty() ? QStringLiteral("200") : volume) + QStringLiteral("ml")});
        rows.append({baseFee, pending});
    } else if (isPlainPill(formKey)) {
        if (!weight.isEmpty())
            rows.append({QStringLiteral("分装克数"), weight + QStringLiteral("g/袋")});
        else
            rows.append({QStringLiteral("包装方式"), QStringLiteral("不分装（一袋装）")});
        rows.append({baseFee, pending});
    } else if (formKey == u"paste") {
        const QString auxiliary = paramText(params, QStringLiteral("auxiliary_type"));
        const QString packaging = paramText(params, QStringLiteral("packaging"));
        const double packages = toNumber(params.value(u"package_count"));
        rows.append({QStringLiteral("辅料类型"),
                     auxiliary.isEmpty() ? QStringLiteral("未选择") : auxiliary});
        rows.append({QStringLiteral("包装类型"),
                     packaging.isEmpty() ? QStringLiteral("未选择") : packaging});
        rows.append({QStringLiteral("包装数量"),
                     (count.isEmpty() ? QStringLiteral("0") : count) + QStringLiteral("袋/瓶")});
        if (auxiliary.isEmpty() || packaging.isEmpty() || packages == 0)
            rows.append({QStringLiteral("说明"),
                         QStringLiteral("需要选择辅料类型、包装方式并填写包装数量")});
        else
            rows.append({QStringLiteral("制作费"), pending});
    } else if (formKey == u"brew") {
        rows.append({QStringLiteral("包装方式"), QStringLiteral("按付分装")});
        fee.total = addCarryBag(rows, params, doses);
        rows.append({baseFee, pending});
    } else if (isConcentratedPill(formKey)) {
        rows.append({QStringLiteral("分装克数"), weight.isEmpty()
                                                     ? QStringLiteral("未填写")
                                                     : weight + QStringLiteral("g/袋")});
        rows.append({QStringLiteral("包装袋数"),
                     count.isEmpty() ? QStringLiteral("未填写") : count + u'袋'});
        fee.total = addCarryBag(rows, params, doses);
        if (weight.isEmpty() || count.isEmpty())
            rows.append({QStringLiteral("说明"), QStringLiteral("请填写分装克数和包装袋数")});
        else
            rows.append({baseFee, pending});
    }
    return fee;
}

QList<ProcessingDetail> visibleFeeRows(const QList<ProcessingDetail>& rows, bool showAll) {
    if (showAll)
        return rows;
    static const QStringList amountMarks{QStringLiteral("¥"), QStringLiteral("￥"),
                                         QStringLiteral("元")};
    static const QStringList costWords{
        QStringLiteral("费用"),   QStringLiteral("单价"),   QStringLiteral("制作费"),
        QStringLiteral("辅料费"), QStringLiteral("包装费"), QStringLiteral("成本"),
        QStringLiteral("金额"),   QStringLiteral("总计"),   QStringLiteral("费率")};
    QList<ProcessingDetail> visible;
    for (const ProcessingDetail& row : rows) {
        const auto inValue = [&](const QString& mark) {
            return row.value.contains(mark);
        };
        const auto inLabel = [&](const QString& word) {
            return row.label.contains(word);
        };
        if (std::any_of(amountMarks.cbegin(), amountMarks.cend(), inValue) ||
            std::any_of(costWords.cbegin(), costWords.cend(), inLabel))
            continue;
        visible.append(row);
    }
    return visible;
}

QString feeRowLabel(const QString& label) {
    return label == baseFee ? QStringLiteral("制作费") : label;
}

CalculationRequest feePreviewRequest(const FeeInputs& inputs, const QList<MedicineItem>& herbs,
                                     std::optional<qint64> pharmacyId) {
    const QString key = inputs.formKey.value_or(QString());
    const DosageFormEntry* entry = findDosageForm(key);
    CalculationRequest request;
    request.pharmacyId = pharmacyId.value_or(1);
    request.dosageForm = entry ? entry->name : QStringLiteral("汤剂");
    request.doses = static_cast<int>(inputs.doses);
    request.items = herbs;
    request.receiverAddress = QStringLiteral("北京市朝阳区");
    request.serviceMode = QStringLiteral("raw");
    QJsonObject params{{QStringLiteral("dosage_form"), key}};
    for (auto it = inputs.params.begin(); it != inputs.params.end(); ++it)
        params.insert(it.key(), it.value());
    request.processingParams = params;
    return request;
}

FeePreviewer::FeePreviewer(DraftStore& store, PrescriptionService& service, QObject* parent)
    : QObject(parent), m_store(store), m_service(service) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { runNow(m_pending); });
}

void FeePreviewer::schedule(const FeeInputs& inputs) {
    m_pending = inputs;
    // Until the wait ends, the figures on show belong to the new inputs or say they are being
    // worked out; an answer still on its way for earlier inputs is no longer shown.
    ++m_generation;
    showEstimate(inputs);
    m_timer.start();
}

void FeePreviewer::runNow(const FeeInputs& inputs) {
    m_timer.stop();
    run(inputs); // reports through changed(); a newer run outdates it
}

void FeePreviewer::show(FeeBreakdown breakdown, bool calculating) {
    m_breakdown = std::move(breakdown);
    m_calculating = calculating;
    Q_EMIT changed();
}

bool FeePreviewer::showEstimate(const FeeInputs& inputs) {
    const DraftState& draft = m_store.state();
    if (!inputs.formKey || draft.selectedMedicines.isEmpty()) {
        show({}, false);
        return false;
    }
    if (!isWholeDoses(inputs.doses)) {
        show({0, {{QStringLiteral("说明"), QStringLiteral("请先填写付数，再计算制作费")}}}, false);
        return false;
    }
    double weight = 0;
    for (const MedicineItem& herb : draft.selectedMedicines)
        weight += herb.dosage;
    const int doses = static_cast<int>(inputs.doses);
    show(localFeeEstimate(*inputs.formKey, inputs.params, doses, weight), true);
    return true;
}

QCoro::Task<> FeePreviewer::run(FeeInputs inputs) {
    const quint64 generation = ++m_generation;
    if (!showEstimate(inputs))
        co_return;
    const DraftState& draft = m_store.state();
    const std::optional<qint64> pharmacy =
        draft.selectedPharmacy ? std::optional(draft.selectedPharmacy->id) : std::nullopt;
    QPointer<FeePreviewer> self(this);
    const Outcome<PriceCalculation> priced = co_await m_service.calculatePrescription(
        feePreviewRequest(inputs, draft.selectedMedicines, pharmacy));
    if (!self || generation != m_generation)
        co_return;
    if (priced)
        show({priced.value().processingFee, priced.value().processingDetails}, false);
    else
        show(m_breakdown, false);
}

} // namespace hc
