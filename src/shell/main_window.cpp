#include "shell/main_window.h"

#include "shell/edge_grips.h"
#include "shell/native_frame.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace hc {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("禾川云方"));
    // No white flash before the first paint.
    QPalette background = palette();
    background.setColor(QPalette::Window, theme::pageBackground);
    setPalette(background);
    setAutoFillBackground(true);
    setMinimumSize(smallestSize);
    resize(startSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    new EdgeGrips(this);
    centreOnScreen();
}

void MainWindow::setContent(QWidget* content) {
    layout()->addWidget(content);
    EdgeGrips::raiseAll(this);
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!m_frameEffects) {
        m_frameEffects = true;
        keepSystemFrameEffects(this);
    }
    QWidget::showEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (handleFrameMessage(this, message, result))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

void MainWindow::centreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

} // namespace hc
