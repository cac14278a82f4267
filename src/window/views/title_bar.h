#pragma once

#include "window/title_bar_press.h"
#include "window/views/window_controls.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace hc {

class WindowMenu;
struct ViewContext;

// The 40-pixel bar across the top of every screen: brand and the screen's title, the demo badge,
// an area for the screen's controls and the window buttons. Presses on free parts of the bar drag
// the window; a double press toggles maximise; the right button opens the window menu.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    using Tone = WindowControls::Tone;
    static constexpr int height = 40;

    explicit TitleBar(const ViewContext& context, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_titleText; }
    void setTone(Tone tone);
    void setBrand(bool shown);
    QHBoxLayout* controlsLayout() const { return m_controls; }
    WindowControls* windowControls() const { return m_windowControls; }
    WindowMenu* windowMenu() const { return m_menu; }

Q_SIGNALS:
    // A press started a window drag.
    void dragStarted();
    void maximizeToggled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* targetAt(QPoint pos);
    void handlePress(QMouseEvent* event, bool platformDoubleClick);
    void setActiveLook(bool active);
    void repolish();
    void drawLogo();

    const ViewContext& m_context;
    TitleBarPressRule m_rule;
    QWidget* m_brand;
    QLabel* m_logo;
    QLabel* m_separator;
    QLabel* m_title;
    QString m_titleText;
    QHBoxLayout* m_controls;
    WindowControls* m_windowControls;
    WindowMenu* m_menu;
};

} // namespace hc
