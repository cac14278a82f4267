#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace hc {

class Router;
struct RouteLocation;

// Tells a kept-alive list screen how the doctor came back to it: from one of its own sub-pages
// (`onReturn`) or from elsewhere (`onRevisit`). The first display triggers neither. Give the
// screen as parent: the watching ends with it.
class SubPageReturn : public QObject {
    Q_OBJECT
public:
    // `section` is the screen's route name, the `nav` that its sub-pages carry.
    SubPageReturn(Router& router, QString section, std::function<void()> onReturn,
                  std::function<void()> onRevisit, QObject* parent);

private:
    void onNavigated(const RouteLocation& to);

    QString m_section;
    std::function<void()> m_onReturn;
    std::function<void()> m_onRevisit;
    const Router& m_router;
    int m_createdAt; // navigations up to this one belong to the first display
};

} // namespace hc
