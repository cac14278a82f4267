#include "tour_driver.h"

#include "ui/view_context.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QWidget>

namespace hc::tour {

TourDriver::TourDriver(QWidget* window, const ViewContext& context, QDir folder)
    : m_window(window), m_context(context), m_folder(std::move(folder)) {}

void TourDriver::settle(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool TourDriver::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool TourDriver::go(const QString& routeName, const RouteParams& params) {
    Router& router = m_context.router;
    router.push(routeName, params);
    if (router.current().name() != routeName) {
        complain(QStringLiteral("could not open %1").arg(routeName));
        return false;
    }
    settle();
    return true;
}

QString TourDriver::nextFile(const QString& name) const {
    return QStringLiteral("%1-%2.png").arg(m_shots.size() + 1, 2, 10, QLatin1Char('0')).arg(name);
}

void TourDriver::store(bool saved, const QString& file) {
    if (saved)
        m_shots.append(file);
    else
        complain(QStringLiteral("could not write %1").arg(file));
}

void TourDriver::shootWidget(QWidget* widget, const QString& name) {
    const QString file = nextFile(name);
    store(widget->grab().save(m_folder.filePath(file)), file);
}

void TourDriver::saveImage(const QImage& image, const QString& name) {
    const QString file = nextFile(name);
    store(image.save(m_folder.filePath(file)), file);
}

void TourDriver::shoot(const QString& name) {
    const QString file = nextFile(name);
    QWidget* topLevel = m_window->window();
    QPixmap picture = topLevel->grab();
    // Menus are windows of their own; draw an open one where the doctor sees it.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QPainter painter(&picture);
        painter.drawPixmap(topLevel->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
    }
    store(picture.save(m_folder.filePath(file)), file);
}

void TourDriver::complain(const QString& what) {
    m_problems.append(what);
}

} // namespace hc::tour
