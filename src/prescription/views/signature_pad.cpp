#include "prescription/views/signature_pad.h"

#include "prescription/signature_drawing.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int mousePointer = -1;
constexpr int penPointer = -2;
constexpr double baseLine = 0.72; // of the height

bool isMouse(const QPointerEvent* event) {
    return event->pointerType() == QPointingDevice::PointerType::Generic &&
           event->device()->type() == QInputDevice::DeviceType::Mouse;
}

} // namespace

SignatureSurface::SignatureSurface(QWidget* parent)
    : QWidget(parent), m_hint(new QLabel(QStringLiteral("请在此区域书写医生签名"), this)) {
    setObjectName(QStringLiteral("signatureSurface"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAccessibleName(QStringLiteral("签名区域"));
    setCursor(Qt::CrossCursor);
    setMinimumHeight(240);
    m_hint->setObjectName(QStringLiteral("signatureHint"));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hint, 0, Qt::AlignCenter);
}

void SignatureSurface::setPoints(const SignaturePoints& points) {
    m_pointer.reset();
    m_recorder = SignatureRecorder(points);
    m_hint->setVisible(!hasInk(points));
    update();
    Q_EMIT pointsChanged();
}

void SignatureSurface::clear() {
    m_pointer.reset();
    if (m_recorder.clear()) {
        m_hint->show();
        update();
        Q_EMIT pointsChanged();
    }
}

void SignatureSurface::press(int pointer, QPointF position) {
    if (!m_recorder.press(pointer, position, size()))
        return;
    m_pointer = pointer;
    m_hint->hide();
    update();
    Q_EMIT pointsChanged();
}

void SignatureSurface::moveTo(int pointer, QPointF position) {
    if (m_recorder.move(pointer, position, size())) {
        update();
        Q_EMIT pointsChanged();
    }
}

void SignatureSurface::lift(int pointer) {
    if (m_recorder.release(pointer)) {
        m_pointer.reset();
        update();
        Q_EMIT pointsChanged();
    }
}

void SignatureSurface::liftActive() {
    if (m_pointer)
        lift(*m_pointer);
}

void SignatureSurface::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (isMouse(event) && event->button() != Qt::LeftButton)
        return;
    press(mousePointer, event->position());
}

void SignatureSurface::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    moveTo(mousePointer, event->position());
}

void SignatureSurface::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (isMouse(event) && event->button() != Qt::LeftButton)
        return;
    lift(mousePointer);
}

void SignatureSurface::tabletEvent(QTabletEvent* event) {
    event->accept(); // no mouse event is made from it
    switch (event->type()) {
    case QEvent::TabletPress:
        press(penPointer, event->position());
        break;
    case QEvent::TabletMove:
        moveTo(penPointer, event->position());
        break;
    case QEvent::TabletRelease:
        lift(penPointer);
        break;
    default:
        break;
    }
}

bool SignatureSurface::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : touch->points()) {
            const int id = point.id();
            if (point.state() == QEventPoint::Pressed)
                press(id, point.position());
            else if (point.state() == QEventPoint::Updated)
                moveTo(id, point.position());
            else if (point.state() == QEventPoint::Released)
                lift(id);
        }
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        liftActive();
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void SignatureSurface::hideEvent(QHideEvent* event) {
    liftActive(); // the surface lost the pointer with its window
    QWidget::hideEvent(event);
}

void SignatureSurface::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double y = height() * baseLine;
    painter.setPen(QPen(theme::border, 1, Qt::DashLine));
    painter.drawLine(QPointF(32, y), QPointF(width() - 32, y));
    drawSignature(painter, m_recorder.points(), size());
}

SignaturePadDialog::SignaturePadDialog(QWidget* host)
    : BaseModal(host), m_surface(new SignatureSurface),
      m_clear(new QPushButton(QStringLiteral("清空"))),
      m_confirm(new QPushButton(QStringLiteral("确认使用"))) {
    setTitle(QStringLiteral("手写签名"));
    setMaskClosable(false);
    bodyLayout()->addWidget(m_surface);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->insertWidget(0, m_clear); // left, the frame's stretch keeps the others right
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_confirm);
    connect(m_clear, &QPushButton::clicked, m_surface, &SignatureSurface::clear);
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        const SignaturePoints points = m_surface->points();
        if (!hasInk(points))
            return;
        closeModal();
        Q_EMIT confirmed(points);
    });
    connect(m_surface, &SignatureSurface::pointsChanged, this, &SignaturePadDialog::refresh);
    setPanelWidth(720);
    refresh();
}

void SignaturePadDialog::openWith(const SignaturePoints& points) {
    m_surface->setPoints(points);
    open();
}

void SignaturePadDialog::refresh() {
    const bool inked = hasInk(m_surface->points());
    setSubtitle(inked ? QStringLiteral("已书写") : QStringLiteral("等待签名"));
    m_clear->setEnabled(inked);
    m_confirm->setEnabled(inked);
}

} // namespace hc
