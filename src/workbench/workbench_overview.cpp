#include "workbench/workbench_overview.h"

#include "clinic/patient_service.h"
#include "clinic/records_presentation.h"
#include "clinic/records_service.h"

#include <QPointer>

namespace hc {

namespace {

QString countText(const std::optional<qint64>& count) {
    return count ? QString::number(*count) : QStringLiteral("--");
}

} // namespace

WorkbenchOverview::WorkbenchOverview(RecordsService& records, PatientService& patients,
                                     QObject* parent)
    : QObject(parent), m_recordsService(records), m_patientService(patients) {}

QList<WorkbenchFigure> WorkbenchOverview::figures() const {
    const auto records = [this](qint64 RecordsStatistics::*member) -> std::optional<qint64> {
        if (!m_records)
            return std::nullopt;
        return (*m_records).*member;
    };
    return {
        {QStringLiteral("累计处方"), countText(records(&RecordsStatistics::total))},
        {QStringLiteral("待支付"), countText(records(&RecordsStatistics::pending))},
        {QStringLiteral("已完成"), countText(records(&RecordsStatistics::completed))},
        {QStringLiteral("患者总数"),
         countText(m_patients ? std::optional<qint64>(m_patients->total) : std::nullopt)},
        {QStringLiteral("本月金额"),
         m_records ? amountText(m_records->monthlyAmount) : QStringLiteral("--")},
    };
}

QList<WorkbenchShare> WorkbenchOverview::shares() const {
    if (!m_records)
        return {};
    return {{QStringLiteral("待支付"), m_records->pending},
            {QStringLiteral("已支付"), m_records->paid},
            {QStringLiteral("制作中"), m_records->processing},
            {QStringLiteral("已发货"), m_records->shipped},
            {QStringLiteral("已完成"), m_records->completed},
            {QStringLiteral("已取消"), m_records->cancelled}};
}

void WorkbenchOverview::start() {
    m_pending = 3;
    Q_EMIT changed();
    loadRecordStatistics();
    loadPatientStatistics();
    loadRecent();
}

void WorkbenchOverview::retryRecordStatistics() {
    if (m_records || loading())
        return;
    ++m_pending;
    Q_EMIT changed();
    loadRecordStatistics();
}

void WorkbenchOverview::finishOne() {
    --m_pending;
    Q_EMIT changed();
}

QCoro::Task<> WorkbenchOverview::loadRecordStatistics() {
    QPointer<WorkbenchOverview> self(this);
    const std::optional<RecordsStatistics> statistics = co_await m_recordsService.getStatistics();
    if (!self)
        co_return;
    m_records = statistics;
    finishOne();
}

QCoro::Task<> WorkbenchOverview::loadPatientStatistics() {
    QPointer<WorkbenchOverview> self(this);
    const ServiceResult result = co_await m_patientService.getPatientStatistics();
    if (!self)
        co_return;
    if (result.success)
        m_patients = PatientStatistics::fromJson(result.data);
    finishOne();
}

QCoro::Task<> WorkbenchOverview::loadRecent() {
    QPointer<WorkbenchOverview> self(this);
    RecordsRequest request;
    request.page = 1;
    request.pageSize = recentCount;
    const std::optional<RecordsPage> page = co_await m_recordsService.getRecordsList(request);
    if (!self)
        co_return;
    if (page)
        m_recent = page->list.mid(0, recentCount);
    finishOne();
}

} // namespace hc
