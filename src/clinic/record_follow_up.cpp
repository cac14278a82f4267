#include "clinic/record_follow_up.h"

#include "clinic/order_service.h"
#include "clinic/reorder_builder.h"
#include "core/feedback.h"
#include "prescription/draft_frame_navigator.h"
#include "prescription/draft_store.h"

#include <QPointer>

namespace hc {

RecordFollowUp::RecordFollowUp(OrderService& orders, DraftStore& drafts, Feedback& feedback,
                               Router& router, QObject* parent)
    : QObject(parent), m_orders(orders), m_drafts(drafts), m_feedback(feedback),
      m_router(router), m_texts{QStringLiteral("正在加载复诊数据..."),
                                QStringLiteral("获取订单详情失败"),
                                QStringLiteral("复诊数据已加载，请确认后提交"),
                                QStringLiteral("复诊失败: ")} {}

QCoro::Task<bool> RecordFollowUp::start(qint64 recordId) {
    return run(QString::number(recordId), recordId);
}

QCoro::Task<bool> RecordFollowUp::startOrder(QString orderId) {
    return run(std::move(orderId), std::nullopt);
}

QCoro::Task<bool> RecordFollowUp::run(QString orderId, std::optional<qint64> recordId) {
    if (m_busy)
        co_return false;
    m_busy = true;
    m_running = recordId;
    Q_EMIT runningChanged();
    // The services, the draft store, the feedback and the router live for the whole run; this
    // object may not.
    QPointer<RecordFollowUp> self(this);
    Feedback& feedback = m_feedback;
    DraftStore& drafts = m_drafts;
    Router& router = m_router;
    const FollowUpTexts texts = m_texts;

    BusyScope busy(feedback, texts.busy, this);
    const Result<std::optional<OrderDetail>> fetched = co_await m_orders.getReorderDetail(orderId);
    busy.release();
    if (!self)
        co_return false;
    bool opened = false;
    if (!fetched) {
        feedback.error(texts.failedPrefix + fetched.error());
    } else if (!fetched.value()) {
        feedback.error(texts.notFound);
    } else {
        opened = co_await startFollowUp(drafts, feedback, router, self,
                                        buildReorderData(*fetched.value()));
        if (opened)
            feedback.success(texts.loaded, 2000);
    }
    if (self) {
        m_busy = false;
        m_running.reset();
        Q_EMIT runningChanged();
    }
    co_return opened;
}

} // namespace hc
