#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class DraftStore;
class Feedback;
class OrderService;
class Router;

// What the doctor reads while a follow-up loads, when its order is missing, once it is in, and
// before the reason when the order could not be fetched at all.
struct FollowUpTexts {
    QString busy;
    QString notFound;
    QString loaded;
    QString failedPrefix;
};

// "复诊" from a record: fetch the order for a follow-up, hand it to the draft store's follow-up
// entry and say how it went. One at a time; the busy overlay is down before any message, and
// goes with this object. Once the screen that asked is gone, nothing more is started.
class RecordFollowUp : public QObject {
    Q_OBJECT
public:
    RecordFollowUp(OrderService& orders, DraftStore& drafts, Feedback& feedback, Router& router,
                   QObject* parent = nullptr);

    // The record list's texts unless told otherwise.
    void setTexts(FollowUpTexts texts) { m_texts = std::move(texts); }
    // The record whose follow-up is under way.
    std::optional<qint64> running() const { return m_running; }
    bool busy() const { return m_busy; }
    // True when the prescription form was opened; false at once while another one runs.
    QCoro::Task<bool> start(qint64 recordId);
    // The same from an order known by its id as text.
    QCoro::Task<bool> startOrder(QString orderId);

Q_SIGNALS:
    void runningChanged();

private:
    OrderService& m_orders;
    DraftStore& m_drafts;
    Feedback& m_feedback;
    Router& m_router;
    FollowUpTexts m_texts;
    std::optional<qint64> m_running;
    bool m_busy = false;

    QCoro::Task<bool> run(QString orderId, std::optional<qint64> recordId);
};

} // namespace hc
