#pragma once

#include <QWidget>

class QPropertyAnimation;

namespace hc {

class AppSidebar;
class RouteHost;
class TitleBar;
class ViewRegistry;
struct RouteLocation;
struct ViewContext;

// The home frame: the title bar with the current screen's title, the sidebar (slid away on
// full-screen routes) and the current child screen.
class HomeLayout : public QWidget {
    Q_OBJECT
public:
    HomeLayout(const ViewRegistry& registry, const ViewContext& context, QWidget* parent = nullptr);

    void showRoute(const RouteLocation& location);
    QString title() const { return m_title; }
    bool sidebarShown() const { return m_sidebarShown; }
    AppSidebar* sidebar() const { return m_sidebar; }
    RouteHost* routeHost() const { return m_host; }
    TitleBar* titleBar() const { return m_titleBar; }

Q_SIGNALS:
    // The frame came on screen; the doctor's profile is fetched then.
    void frameShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void slideSidebar(bool shown);

    TitleBar* m_titleBar;
    AppSidebar* m_sidebar;
    RouteHost* m_host;
    QPropertyAnimation* m_slide;
    QString m_title;
    bool m_sidebarShown = true;
    bool m_announced = false;
};

} // namespace hc
