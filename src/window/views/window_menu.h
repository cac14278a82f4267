#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

namespace hc {

class PopupMenu;

// The title bar's context menu "窗口菜单": 还原, 最小化, 最大化, and 关闭 (Alt+F4). It keeps 6
// pixels from the window's edges and closes when the window is resized or loses the focus.
class WindowMenu : public QObject {
    Q_OBJECT
public:
    enum Item { Restore = 0, Minimize = 1, Maximize = 2, Close = 4 };
    static constexpr int margin = 6;

    WindowMenu(QWidget* bar, std::function<void()> requestClose);

    void openAt(QPoint globalPos);
    PopupMenu* menu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int index);

    QWidget* m_bar;
    PopupMenu* m_menu = nullptr;
    std::function<void()> m_requestClose;
};

} // namespace hc
