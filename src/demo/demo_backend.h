#pragma once

#include "demo/demo_switches.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace hc {

class Clock;

namespace demo {

// The in-memory sample data of the run, one record per area. An area keeps its data in its own
// struct (default-constructible, or constructible from the clock) and reaches it with
// `call.state.area<MyAreaData>()`; it is built on first use and lives until the program ends.
class DemoState {
public:
    explicit DemoState(const Clock& clock) : m_clock(clock) {}

    template <typename T> T& area() {
        auto& slot = m_areas[std::type_index(typeid(T))];
        if (!slot) {
            if constexpr (std::is_constructible_v<T, const Clock&>)
                slot = std::make_shared<T>(m_clock);
            else
                slot = std::make_shared<T>();
        }
        return *std::static_pointer_cast<T>(slot);
    }

private:
    const Clock& m_clock;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_areas;
};

// One request as a handler sees it: the path without "/api/v1", the `:param` captures
// (percent-decoded, keyed without the colon), the query and the body (null when empty).
struct DemoCall {
    QByteArray method;
    QString path;
    QHash<QString, QString> params;
    QUrlQuery query;
    QJsonValue body;
    DemoSwitches switches;
    const Clock& clock;
    DemoState& state;

    QString param(const QString& name) const { return params.value(name); }
    // A query value with form decoding ("+" is a space); nothing when the name is absent.
    std::optional<QString> queryValue(const QString& name) const;
};

// A handler's answer: an HTTP status and the service envelope {code, message, data}.
struct DemoReply {
    int status = 200;
    int code = 200;
    QString message = QStringLiteral("success");
    QJsonValue data;

    // HTTP 200, code 200.
    static DemoReply ok(QJsonValue data, QString message = QStringLiteral("success"));
    // Another HTTP status with the envelope code 200 (for example 201 for a created record).
    static DemoReply withStatus(int status, QJsonValue data);
    // A refusal: the HTTP status is also the envelope's code, data is null.
    static DemoReply error(int status, QString message);
    // A body of another shape than the envelope (the model proxy answers in chat form).
    static DemoReply rawBody(QJsonObject body);

    std::optional<QJsonObject> raw;

    QByteArray envelopeText() const;
};

using DemoHandler = std::function<DemoReply(DemoCall&)>;

// For writes the demo does not keep: success with an empty data.
DemoReply acceptedWrite(DemoCall& call);

// The route table. Routes are tried in the order they were added; a pattern segment beginning
// with ":" matches any one segment and captures it.
//
//   routes.add("GET", "/records/statistics", recordStatistics); // before the :id route
//   routes.add("GET", "/records/:id", recordDetail);            // call.param("id")
//   routes.addEmptyAnswer("/records", QJsonObject{...});        // what mock_empty answers
class DemoRoutes {
public:
    void add(const QByteArray& method, const QString& pattern, DemoHandler handler);
    // The data a GET of exactly this path answers while mock_empty is "1".
    void addEmptyAnswer(const QString& path, QJsonValue data);

    struct Match {
        const DemoHandler* handler = nullptr;
        QHash<QString, QString> params;
    };
    std::optional<Match> match(const QByteArray& method, const QString& path) const;
    std::optional<QJsonValue> emptyAnswer(const QString& path) const;
    int size() const { return static_cast<int>(m_routes.size()); }

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        DemoHandler handler;
    };
    QList<Route> m_routes;
    QHash<QString, QJsonValue> m_emptyAnswers;
};

// Answers one request the way the service would, without waiting: switches, empty lists, route
// table, 404 for anything not in the table.
class DemoBackend {
public:
    explicit DemoBackend(const Clock& clock);

    struct Answer {
        int status = 200;
        QByteArray body;
    };
    Answer handle(const QByteArray& method, const QString& url,
                  const std::optional<QByteArray>& body, const DemoSwitches& switches);

    const DemoRoutes& routes() const { return m_routes; }

private:
    const Clock& m_clock;
    DemoRoutes m_routes;
    DemoState m_state;
};

// "/api/v1/records?page=1" or "http://host/api/v1/records" → "/records" (still percent-encoded).
QString demoPathOf(const QString& url);

} // namespace demo
} // namespace hc
