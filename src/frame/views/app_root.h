#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace hc {

class CloseDialogs;
class FeedbackHost;
class HomeLayout;
class InputFilter;
class ViewRegistry;
class WindowFrame;
struct RouteLocation;
struct ViewContext;

// The interface root inside the main window: shows the current route (the home frame or a
// top-level screen such as the splash), hosts the feedback layers and the window border,
// swallows the browser-like keys and buttons, and turns the window's close requests into the
// close flow. Once the first screen is up it asks the shell to reveal the window.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    AppRoot(const ViewRegistry& registry, const ViewContext& context, CloseDialogs& closeDialogs,
            QWidget* parent = nullptr);
    ~AppRoot() override;

    // Navigates to the start address; the guard takes it from there.
    void start();

    HomeLayout* home() const;
    QWidget* currentScreen() const { return m_screen; }
    FeedbackHost* feedbackHost() const { return m_feedback; }

Q_SIGNALS:
    // The home frame was built; the profile wiring hooks in here.
    void homeCreated(hc::HomeLayout* home);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showRoute(const RouteLocation& location);
    void revealSoon();
    void listenCloseRequests();

    const ViewRegistry& m_registry;
    const ViewContext& m_context;
    QStackedLayout* m_stack;
    QPointer<HomeLayout> m_home;
    QPointer<QWidget> m_screen;
    FeedbackHost* m_feedback;
    WindowFrame* m_frame;
    InputFilter* m_input;
    QWidget* m_listeningWindow = nullptr;
    bool m_revealAsked = false;
};

} // namespace hc
