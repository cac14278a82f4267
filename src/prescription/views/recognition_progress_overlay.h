#pragma once

#include "ui/overlay_widget.h"

#include <QPointer>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace hc {

class Clock;
class Spinner;

// The full-window layer shown while a photographed prescription is read: the stage, the seconds
// waited (from the given clock, refreshed every half second) and a hint that changes at 20 and
// 60 seconds. Announced as "处方识别中".
class RecognitionProgressOverlay : public OverlayWidget {
    Q_OBJECT
public:
    RecognitionProgressOverlay(const Clock& clock, QWidget* host);

    // Shows the layer; the counter starts from 0 each time.
    void start(const QString& stage = {});
    void setStage(const QString& stage);
    void finish();
    // Reads the clock again; the half-second timer calls it.
    void refresh();

    qint64 elapsedSeconds() const;
    QString elapsedText() const;
    QString hintText() const;
    QString stageText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return true; }

private:
    const Clock& m_clock;
    qint64 m_startedMs = 0;
    QTimer m_tick;
    QLabel* m_stage;
    QLabel* m_elapsed;
    QLabel* m_hint;
    QProgressBar* m_bar;
    Spinner* m_scan;
    QPointer<QWidget> m_returnFocus;
};

} // namespace hc
