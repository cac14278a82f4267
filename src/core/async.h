#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hc {

// A bare signal to wake coroutines that wait for something stored beside it.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void fired();
};

namespace detail {

template <typename T> struct Flight {
    std::optional<T> value;
    Notifier notifier;
};

template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Flight<T>> flight) {
    flight->value = co_await std::move(task);
    Q_EMIT flight->notifier.fired();
}

inline QCoro::Task<> settleVoid(QCoro::Task<> task, std::shared_ptr<Flight<bool>> flight) {
    co_await std::move(task);
    flight->value = true;
    Q_EMIT flight->notifier.fired();
}

// Our own timer rather than the signal-with-time-limit awaiter: when the event loop was blocked
// past the limit, timer and signal arrive in one turn and that awaiter resumed twice.
template <typename T> QCoro::Task<> waitSettled(std::shared_ptr<Flight<T>> flight, int timeoutMs) {
    if (flight->value || timeoutMs <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &flight->notifier, &Notifier::fired);
    timer.start(timeoutMs);
    co_await qCoro(&flight->notifier, &Notifier::fired);
}

} // namespace detail

// Waits at most `timeoutMs` for `task`; nothing when time ran out. The task itself carries on.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, int timeoutMs) {
    auto flight = std::make_shared<detail::Flight<T>>();
    detail::settle(std::move(task), flight); // runs on by itself
    co_await detail::waitSettled(flight, timeoutMs);
    co_return flight->value;
}

// As above for a task without a value: true when it finished in time.
inline QCoro::Task<bool> withTimeout(QCoro::Task<> task, int timeoutMs) {
    auto flight = std::make_shared<detail::Flight<bool>>();
    detail::settleVoid(std::move(task), flight);
    co_await detail::waitSettled(flight, timeoutMs);
    co_return flight->value.has_value();
}

// One operation that many callers may wait for at once: the first caller starts it, every caller
// that joins while it runs gets the same result, and the next caller after it ends starts anew.
template <typename T> class SharedTask {
public:
    SharedTask() = default;
    SharedTask(const SharedTask&) = delete;
    SharedTask& operator=(const SharedTask&) = delete;
    ~SharedTask() {
        if (m_flight)
            m_flight->owner = nullptr;
    }

    bool inFlight() const { return m_flight != nullptr; }

    QCoro::Task<T> join(std::function<QCoro::Task<T>()> start) {
        auto flight = m_flight;
        if (!flight) {
            flight = std::make_shared<OwnedFlight>();
            flight->owner = this;
            m_flight = flight;
            drive(start(), flight);
        }
        if (!flight->value)
            co_await qCoro(&flight->notifier, &Notifier::fired);
        co_return *flight->value;
    }

private:
    struct OwnedFlight : detail::Flight<T> {
        SharedTask* owner = nullptr;
    };

    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<OwnedFlight> flight) {
        T value = co_await std::move(task);
        flight->value = std::move(value);
        if (flight->owner && flight->owner->m_flight == flight)
            flight->owner->m_flight.reset();
        Q_EMIT flight->notifier.fired();
    }

    std::shared_ptr<OwnedFlight> m_flight;
};

} // namespace hc
