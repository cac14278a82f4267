#pragma once

#include "core/async.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

// Runs `work` on a thread of its own and resumes the caller on its own thread with the value, so
// file work and checks never block the window.
template <typename T> QCoro::Task<T> runOffThread(std::function<T()> work) {
    auto value = std::make_shared<std::optional<T>>();
    std::unique_ptr<QThread> thread(QThread::create([work, value] { *value = work(); }));
    Notifier done;
    // Queued to this thread, so the news cannot arrive before the wait below has begun.
    QObject::connect(thread.get(), &QThread::finished, &done, &Notifier::fired,
                     Qt::QueuedConnection);
    thread->start();
    co_await nextEmission(&done, &Notifier::fired);
    thread->wait();
    co_return std::move(**value);
}

} // namespace hc
