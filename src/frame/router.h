#pragma once

#include "frame/route_table.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace hc {

using RouteParams = QHash<QString, QString>;
using RouteQuery = QList<std::pair<QString, QString>>;

// A resolved address: the route it shows, its parameters and its query.
struct RouteLocation {
    const RouteRecord* route = nullptr; // nothing before the first navigation
    QString path;                       // with the parameters filled in
    RouteParams params;
    RouteQuery query;

    bool isValid() const { return route != nullptr; }
    QString name() const { return route ? route->name : QString(); }
    QString fullPath() const;
    QString param(const QString& key) const { return params.value(key); }
    QString queryValue(const QString& key) const;
};

// The screens' addresses, history and the navigation guard. Navigation is by name with
// parameters, or by full address; a signed-out doctor never reaches a route that needs a
// sign-in, and nothing is shown before the stored sign-in has been restored.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(QList<RouteRecord> routes = appRoutes(), QObject* parent = nullptr);

    // Whether a doctor is signed in; without a source nobody is.
    void setLoginSource(std::function<bool()> isLoggedIn) { m_isLoggedIn = std::move(isLoggedIn); }
    // Set once the stored sign-in has been restored.
    void markInitialized() { m_initialized = true; }
    bool initialized() const { return m_initialized; }

    bool push(const QString& name, const RouteParams& params = {}, const RouteQuery& query = {});
    bool pushPath(const QString& fullPath);
    bool replace(const QString& name, const RouteParams& params = {}, const RouteQuery& query = {});
    bool replacePath(const QString& fullPath);
    bool back();
    bool forward();
    bool canGoBack() const { return m_index > 0; }

    const RouteLocation& current() const { return m_current; }
    // True once the first navigation has settled.
    bool isReady() const { return m_navigations > 0; }
    int navigationCount() const { return m_navigations; }
    // The `nav` of the route that the last completed navigation left; empty when it had none.
    QString leftNav() const { return m_leftNav; }

    const RouteRecord* route(const QString& name) const;
    // An address that is not in the table resolves to the home frame.
    RouteLocation resolvePath(const QString& fullPath) const;
    std::optional<RouteLocation> resolve(const QString& name, const RouteParams& params = {},
                                         const RouteQuery& query = {}) const;

Q_SIGNALS:
    void navigated(const hc::RouteLocation& to, const hc::RouteLocation& from);

private:
    enum class Mode { Push, Replace, Traverse };
    bool navigate(RouteLocation target, Mode mode, int traverseTo = -1);
    std::optional<RouteLocation> guard(const RouteLocation& target) const;

    QList<RouteRecord> m_routes;
    std::function<bool()> m_isLoggedIn;
    bool m_initialized = false;
    QList<RouteLocation> m_history;
    int m_index = -1;
    RouteLocation m_current;
    QString m_leftNav;
    int m_navigations = 0;
};

} // namespace hc
