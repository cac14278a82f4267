#pragma once

#include "app/app_context.h"
#include "core/clock.h"
#include "support/fake_transport.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace hc::test {

// An AppContext on scripted replies, a throwaway preference file and a clock that only moves when
// told to. Build one per test.
class TestContext {
public:
    explicit TestContext(BuildSettings settings = defaultSettings());

    static BuildSettings defaultSettings();
    AppContext& app() { return *m_app; }
    FakeTransport& transport() { return *m_transport; }
    ManualClock& clock() { return m_clock; }
    PreferenceStore& preferences() { return m_app->preferences(); }
    QString preferencePath() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }

private:
    QTemporaryDir m_dir;
    ManualClock m_clock;
    FakeTransport* m_transport = nullptr;
    std::unique_ptr<AppContext> m_app;
};

// A token whose payload carries the given expiry, in seconds since 1970-01-01 UTC.
QString makeToken(qint64 expSeconds, const QJsonObject& extra = {});

} // namespace hc::test
