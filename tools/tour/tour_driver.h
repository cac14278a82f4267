#pragma once

#include "frame/router.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

#include <functional>

class QImage;

namespace hc {

struct ViewContext;

namespace tour {

// Drives the real window through the interface and photographs it: one PNG per screen, named
// in the order they were taken.
class TourDriver {
public:
    TourDriver(QWidget* window, const ViewContext& context, QDir folder);

    const ViewContext& context() const { return m_context; }
    QWidget* window() const { return m_window; }

    // Lets timers, animations and replies run for a while.
    void settle(int ms = 400);
    // Runs the event loop until the condition holds; false when it never did.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
    bool go(const QString& routeName, const RouteParams& params = {});
    // Writes the whole top-level window as it looks now.
    void shoot(const QString& name);
    // A window of its own (a dialog the system draws) or a picture, numbered like the shots.
    void shootWidget(QWidget* widget, const QString& name);
    void saveImage(const QImage& image, const QString& name);
    // Where the pictures go; other files of the tour go beside them.
    const QDir& folder() const { return m_folder; }
    // Something the tour expected did not happen; the tour goes on and reports it at the end.
    void complain(const QString& what);

    const QStringList& shots() const { return m_shots; }
    const QStringList& problems() const { return m_problems; }

private:
    QString nextFile(const QString& name) const;
    void store(bool saved, const QString& file);

    QWidget* m_window;
    const ViewContext& m_context;
    QDir m_folder;
    QStringList m_shots;
    QStringList m_problems;
};

// The shown one of the screens of this type (kept screens stay alive hidden).
template <typename Screen> Screen* visibleScreen(TourDriver& d) {
    for (Screen* screen : d.window()->findChildren<Screen*>()) {
        if (screen->isVisible())
            return screen;
    }
    return nullptr;
}

} // namespace tour
} // namespace hc
