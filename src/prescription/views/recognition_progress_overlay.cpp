#include "prescription/views/recognition_progress_overlay.h"

#include "core/clock.h"
#include "prescription/recognition_review.h"
#include "prescription/views/template_style.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace hc {

namespace {

const QString defaultStage = QStringLiteral("正在识别并提取处方信息…");

// Animations stay still when the system asks for less motion (Windows turns its UI effects off).
bool reducedMotion() {
#ifdef Q_OS_WIN
    return !QApplication::isEffectEnabled(Qt::UI_General);
#else
    return false;
#endif
}

} // namespace

RecognitionProgressOverlay::RecognitionProgressOverlay(const Clock& clock, QWidget* host)
    : OverlayWidget(host, BusyLayer), m_clock(clock),
      m_stage(plainLabel(defaultStage, QStringLiteral("progressStage"))),
      m_elapsed(plainLabel(QString(), QStringLiteral("progressElapsed"))),
      m_hint(plainLabel(QString(), QStringLiteral("progressHint"))), m_bar(new QProgressBar),
      m_scan(new Spinner(44)) {
    applyTemplateStyle(this);
    setAccessibleName(QStringLiteral("处方识别中"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("progressCard"));
    card->setFixedWidth(420);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 28, 32, 24);
    column->setSpacing(12);
    column->addWidget(m_scan, 0, Qt::AlignHCenter);
    m_stage->setAlignment(Qt::AlignCenter);
    column->addWidget(m_stage);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 0); // running, without a fixed estimate
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);
    m_elapsed->setAlignment(Qt::AlignCenter);
    column->addWidget(m_elapsed);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    auto* closing = plainLabel(QStringLiteral("识别完成后会先展示结果，核对修改后再填入处方"),
                               QStringLiteral("progressClosing"));
    closing->setAlignment(Qt::AlignCenter);
    closing->setWordWrap(true);
    column->addWidget(closing);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    m_tick.setInterval(500);
    connect(&m_tick, &QTimer::timeout, this, &RecognitionProgressOverlay::refresh);
}

void RecognitionProgressOverlay::start(const QString& stage) {
    m_startedMs = m_clock.nowMs();
    setStage(stage);
    const bool still = reducedMotion();
    m_scan->setVisible(!still);
    m_bar->setVisible(!still);
    refresh();
    if (!isVisible()) {
        QWidget* focused = window()->focusWidget();
        m_returnFocus = focused && !isAncestorOf(focused) ? focused : nullptr;
    }
    showLayer();
    setFocus(Qt::PopupFocusReason);
    m_tick.start();
}

void RecognitionProgressOverlay::setStage(const QString& stage) {
    m_stage->setText(stage.isEmpty() ? defaultStage : stage);
}

void RecognitionProgressOverlay::finish() {
    m_tick.stop();
    if (!isVisible())
        return;
    hide();
    OverlayWidget::restack(parentWidget());
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    m_returnFocus = nullptr;
}

void RecognitionProgressOverlay::refresh() {
    m_elapsed->setText(elapsedText());
    m_hint->setText(hintText());
}

qint64 RecognitionProgressOverlay::elapsedSeconds() const {
    return std::max<qint64>(0, (m_clock.nowMs() - m_startedMs) / 1000);
}

QString RecognitionProgressOverlay::elapsedText() const {
    return QStringLiteral("已等待 %1 秒").arg(elapsedSeconds());
}

QString RecognitionProgressOverlay::hintText() const {
    return recognitionWaitHint(elapsedSeconds());
}

QString RecognitionProgressOverlay::stageText() const {
    return m_stage->text();
}

void RecognitionProgressOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::backdrop);
}

void RecognitionProgressOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept(); // nothing below may act while the picture is read
}

void RecognitionProgressOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace hc
