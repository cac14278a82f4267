#include "shell/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace hc {

FirstPaint::FirstPaint(QWidget* window, std::function<void()> action)
    : QObject(window), m_window(window), m_action(std::move(action)) {
    // The platform window exists only once shown, so watch the application for its expose.
    QCoreApplication::instance()->installEventFilter(this);
}

void FirstPaint::then(QWidget* window, std::function<void()> action) {
    new FirstPaint(window, std::move(action));
}

void FirstPaint::reportAndQuit() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-paint %lld\n",
                static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
    QCoreApplication::exit(0); // not quit(): that asks the windows, and the close flow would answer
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    // Widgets draw a window synchronously while its first expose is handled; act one turn later.
    if (event->type() == QEvent::Expose && watched == m_window->windowHandle() &&
        m_window->windowHandle()->isExposed()) {
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            m_action();
            deleteLater();
        });
    }
    return false;
}

} // namespace hc
