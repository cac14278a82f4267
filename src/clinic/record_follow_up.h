#pragma once

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace hc {

class DraftStore;
class Feedback;
class OrderService;
class Router;

// "复诊" from a record: fetch the order for a follow-up, hand it to the draft store's follow-up
// entry and say how it went. One at a time; the busy overlay is down before any message.
class RecordFollowUp : public QObject {
    Q_OBJECT
public:
    RecordFollowUp(OrderService& orders, DraftStore& drafts, Feedback& feedback, Router& router,
                   QObject* parent = nullptr);

    // The record whose follow-up is under way.
    std::optional<qint64> running() const { return m_running; }
    // True when the prescription form was opened; false at once while another one runs.
    QCoro::Task<bool> start(qint64 recordId);

Q_SIGNALS:
    void runningChanged();

private:
    OrderService& m_orders;
    DraftStore& m_drafts;
    Feedback& m_feedback;
    Router& m_router;
    std::optional<qint64> m_running;
};

} // namespace hc
