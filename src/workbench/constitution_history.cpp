#include "workbench/constitution_history.h"

#include "core/feedback.h"
#include "workbench/constitution_service.h"

#include <QPointer>

namespace hc {

ConstitutionHistory::ConstitutionHistory(ConstitutionService& service, Feedback& feedback,
                                         QObject* parent)
    : QObject(parent), m_service(service), m_feedback(feedback) {}

QCoro::Task<> ConstitutionHistory::load() {
    QPointer<ConstitutionHistory> self(this);
    const int generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    m_items.clear();
    m_total = 0;
    m_detail.reset();
    Q_EMIT changed();

    const Result<ConstitutionSessionPage> page = co_await m_service.getSessions();
    if (!self || generation != m_generation)
        co_return;
    if (page) {
        m_items = page.value().items;
        m_total = page.value().total;
    } else {
        m_error = page.error();
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> ConstitutionHistory::openDetail(qint64 id) {
    if (m_loading)
        co_return;
    QPointer<ConstitutionHistory> self(this);
    const int generation = ++m_generation;
    m_loading = true;
    Q_EMIT changed();

    const Result<ConstitutionSessionDetail> detail = co_await m_service.getSessionDetail(id);
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (detail)
        m_detail = detail.value();
    else
        m_feedback.error(detail.error());
    Q_EMIT changed();
}

void ConstitutionHistory::backToList() {
    m_detail.reset();
    Q_EMIT changed();
}

QCoro::Task<> ConstitutionHistory::remove(qint64 id) {
    QPointer<ConstitutionHistory> self(this);
    ConfirmOptions ask;
    ask.title = QStringLiteral("删除体检记录");
    ask.content = QStringLiteral("确定删除这条体检记录吗？");
    ask.confirmText = QStringLiteral("删除");
    ask.tone = ConfirmTone::Danger;
    ask.icon = ConfirmIcon::Danger;
    const bool confirmed = co_await m_feedback.askConfirm(ask);
    if (!self || !confirmed)
        co_return;
    const Status removed = co_await m_service.deleteSession(id);
    if (!self)
        co_return;
    if (!removed) {
        m_feedback.error(QStringLiteral("删除失败：") + removed.error());
        co_return;
    }
    const qsizetype before = m_items.size();
    m_items.removeIf([id](const ConstitutionSessionSummary& item) { return item.id == id; });
    m_total = std::max<qint64>(0, m_total - (before - m_items.size()));
    Q_EMIT changed();
}

} // namespace hc
