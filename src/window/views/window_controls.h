#pragma once

#include <QToolButton>
#include <QWidget>

#include <functional>

namespace hc {

class WindowStateWatcher;

// A window button: never takes the focus, and after a click its tooltip stays hidden until the
// pointer moves on it again or leaves it.
class WindowButton : public QToolButton {
    Q_OBJECT
public:
    explicit WindowButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_tipSuppressed = false;
};

// "最小化", "最大化"/"向下还原" and "关闭". Presses inside the group never reach the title bar.
class WindowControls : public QWidget {
    Q_OBJECT
public:
    enum class Tone { Dark, Light };

    WindowControls(Tone tone, std::function<void()> requestClose, QWidget* parent = nullptr);
    void setTone(Tone tone);

    WindowButton* minimizeButton() const { return m_minimize; }
    WindowButton* maximizeButton() const { return m_maximize; }
    WindowButton* closeButton() const { return m_close; }

private:
    void refresh(bool maximized);

    Tone m_tone;
    WindowStateWatcher* m_state;
    WindowButton* m_minimize;
    WindowButton* m_maximize;
    WindowButton* m_close;
};

} // namespace hc
