#pragma once

#include "prescription/signature_points.h"
#include "ui/base_modal.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace hc {

// The drawing surface of the pad: a mouse draws with its left button only, a pen or a finger
// draws as it touches. One pointer at a time.
class SignatureSurface : public QWidget {
    Q_OBJECT
public:
    explicit SignatureSurface(QWidget* parent = nullptr);

    const SignaturePoints& points() const { return m_recorder.points(); }
    void setPoints(const SignaturePoints& points);
    void clear();

Q_SIGNALS:
    void pointsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void press(int pointer, QPointF position);
    void moveTo(int pointer, QPointF position);
    void lift(int pointer);
    void liftActive();

    SignatureRecorder m_recorder;
    std::optional<int> m_pointer;
    QLabel* m_hint;
};

// "手写签名": the pad. "确认使用" hands a copy of the points on; the pad never closes by a click
// beside it.
class SignaturePadDialog : public BaseModal {
    Q_OBJECT
public:
    explicit SignaturePadDialog(QWidget* host);

    // A copy of the draft's points to continue them, or an empty list to write anew.
    void openWith(const SignaturePoints& points);
    SignatureSurface* surface() const { return m_surface; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmed(const hc::SignaturePoints& points);

private:
    void refresh();

    SignatureSurface* m_surface;
    QPushButton* m_clear;
    QPushButton* m_confirm;
};

} // namespace hc
