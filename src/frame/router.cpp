#include "frame/router.h"

#include "core/url.h"

#include <QUrl>

namespace hc {

namespace {

QString encodeQueryPart(const QString& text) {
    // Slashes and colons stay readable, as in the redirect address "/records".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "/:@"));
}

QString decodeQueryPart(QString text) {
    text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toUtf8());
}

RouteQuery parseQuery(const QString& text) {
    RouteQuery query;
    for (const QString& pair : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            query.append({decodeQueryPart(pair), QString()});
        else
            query.append({decodeQueryPart(pair.left(eq)), decodeQueryPart(pair.mid(eq + 1))});
    }
    return query;
}

QStringList segmentsOf(const QString& path) {
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Matches a path against a route pattern; the parameters when it fits.
std::optional<RouteParams> match(const QString& pattern, const QString& path) {
    const QStringList want = segmentsOf(pattern);
    const QStringList have = segmentsOf(path);
    if (want.size() != have.size())
        return std::nullopt;
    RouteParams params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u':'))
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return params;
}

} // namespace

QString RouteLocation::fullPath() const {
    if (query.isEmpty())
        return path;
    QStringList parts;
    for (const auto& [key, value] : query)
        parts.append(encodeQueryPart(key) + u'=' + encodeQueryPart(value));
    return path + u'?' + parts.join(u'&');
}

QString RouteLocation::queryValue(const QString& key) const {
    for (const auto& [k, value] : query) {
        if (k == key)
            return value;
    }
    return QString();
}

Router::Router(QList<RouteRecord> routes, QObject* parent)
    : QObject(parent), m_routes(std::move(routes)) {}

const RouteRecord* Router::route(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    for (const RouteRecord& r : m_routes) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

RouteLocation Router::resolvePath(const QString& fullPath) const {
    QString text = fullPath;
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0)
        text.truncate(hash);
    const qsizetype mark = text.indexOf(u'?');
    const QString path = mark >= 0 ? text.left(mark) : text;
    const RouteQuery query = mark >= 0 ? parseQuery(text.mid(mark + 1)) : RouteQuery();
    for (const RouteRecord& r : m_routes) {
        if (auto params = match(r.path, path)) {
            const QString normal =
                u'/' + segmentsOf(path).join(u'/'); // "/records/" and "/records" are one
            return RouteLocation{&r, normal, *params, query};
        }
    }
    for (const RouteRecord& r : m_routes) {
        if (r.isHomeRoot())
            return RouteLocation{&r, QStringLiteral("/"), {}, {}};
    }
    return RouteLocation{};
}

std::optional<RouteLocation> Router::resolve(const QString& name, const RouteParams& params,
                                             const RouteQuery& query) const {
    const RouteRecord* r = route(name);
    if (!r)
        return std::nullopt;
    QStringList parts;
    for (const QString& segment : segmentsOf(r->path)) {
        if (segment.startsWith(u':')) {
            const QString value = params.value(segment.mid(1));
            if (value.isEmpty())
                return std::nullopt;
            parts.append(encodeSegment(value));
        } else {
            parts.append(segment);
        }
    }
    RouteParams used;
    for (const QString& segment : segmentsOf(r->path)) {
        if (segment.startsWith(u':'))
            used.insert(segment.mid(1), params.value(segment.mid(1)));
    }
    return RouteLocation{r, u'/' + parts.join(u'/'), used, query};
}

std::optional<RouteLocation> Router::guard(const RouteLocation& target) const {
    using namespace routeNames;
    if (!m_initialized && target.name() != splash) {
        RouteQuery query;
        if (target.name() != login)
            query.append({QStringLiteral("redirect"), target.fullPath()});
        return resolve(splash, {}, query);
    }
    const bool loggedIn = m_isLoggedIn && m_isLoggedIn();
    if (target.route->auth && !loggedIn)
        return resolve(login);
    return std::nullopt;
}

bool Router::navigate(RouteLocation target, Mode mode, int traverseTo) {
    // Each redirect lands on a route that the guard lets through on the next pass; the bound
    // only protects against a table that redirects in a circle.
    for (int hop = 0; hop < 8 && target.isValid(); ++hop) {
        if (auto redirect = guard(target)) {
            target = *redirect;
            continue;
        }
        if (target.route->isHomeRoot()) {
            if (auto workbench = resolve(routeNames::workbench)) {
                target = *workbench;
                continue;
            }
        }
        break;
    }
    if (!target.isValid())
        return false;
    if (m_current.isValid() && target.fullPath() == m_current.fullPath() && mode != Mode::Traverse)
        return false;

    switch (mode) {
    case Mode::Push:
        m_history.erase(m_history.begin() + (m_index + 1), m_history.end());
        m_history.append(target);
        m_index = int(m_history.size()) - 1;
        break;
    case Mode::Replace:
        if (m_index < 0) {
            m_history.append(target);
            m_index = 0;
        } else {
            m_history[m_index] = target;
        }
        break;
    case Mode::Traverse:
        m_index = traverseTo;
        m_history[m_index] = target;
        break;
    }
    const RouteLocation from = m_current;
    m_current = target;
    m_leftNav = from.isValid() ? from.route->nav : QString();
    ++m_navigations;
    Q_EMIT navigated(m_current, from);
    return true;
}

bool Router::push(const QString& name, const RouteParams& params, const RouteQuery& query) {
    auto target = resolve(name, params, query);
    return target && navigate(*target, Mode::Push);
}

bool Router::pushPath(const QString& fullPath) {
    return navigate(resolvePath(fullPath), Mode::Push);
}

bool Router::replace(const QString& name, const RouteParams& params, const RouteQuery& query) {
    auto target = resolve(name, params, query);
    return target && navigate(*target, Mode::Replace);
}

bool Router::replacePath(const QString& fullPath) {
    return navigate(resolvePath(fullPath), Mode::Replace);
}

bool Router::back() {
    if (m_index <= 0)
        return false;
    return navigate(m_history[m_index - 1], Mode::Traverse, m_index - 1);
}

bool Router::forward() {
    if (m_index + 1 >= m_history.size())
        return false;
    return navigate(m_history[m_index + 1], Mode::Traverse, m_index + 1);
}

} // namespace hc
