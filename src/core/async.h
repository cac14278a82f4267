#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace hc {

// A bare signal to wake coroutines that wait for something stored beside it.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void fired();
};

// Awaits the next emission of a signal, once. QCoro's own signal awaiter queues a resume for
// every emission, so a sender that emits twice before the loop turns resumes a finished
// coroutine. This one disconnects at the first emission (or when the sender dies) and resumes
// from the event loop, never inside the sender's emit.
template <typename Sender, typename Signal> class NextEmission {
public:
    NextEmission(Sender* sender, Signal signal) : m_sender(sender), m_signal(signal) {}
    // Moved only before it waits (the coroutine machinery takes it by value).
    NextEmission(NextEmission&&) = default;
    NextEmission& operator=(NextEmission&&) = delete;

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_waiting = waiting;
        m_fired = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(), [this](auto&&...) { resumeOnce(); },
            Qt::DirectConnection);
        m_gone = QObject::connect(m_sender.data(), &QObject::destroyed, [this] { resumeOnce(); });
    }
    void await_resume() const noexcept {}

private:
    void resumeOnce() {
        if (!m_waiting)
            return;
        QObject::disconnect(m_fired);
        QObject::disconnect(m_gone);
        const std::coroutine_handle<> waiting = std::exchange(m_waiting, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_fired;
    QMetaObject::Connection m_gone;
};

template <typename Sender, typename Signal>
NextEmission<Sender, Signal> nextEmission(Sender* sender, Signal signal) {
    return NextEmission<Sender, Signal>(sender, signal);
}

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
    co_await nextEmission(&flight->notifier, &Notifier::fired);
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
            co_await nextEmission(&flight->notifier, &Notifier::fired);
        // A copy: QCoro moves from whatever lvalue is co_returned, which would leave the later
        // waiters an emptied value.
        T value = *flight->value;
        co_return value;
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
