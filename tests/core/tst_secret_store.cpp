#include "core/async.h"
#include "core/secret_store.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <chrono>

using namespace hc;

namespace {

const QString tokenKey = QStringLiteral("auth_token");

// Stands in for the platform: reads answer when the test opens the gate, writes answer as told.
class ScriptedKeychain final : public KeychainSecretStore {
public:
    ScriptedKeychain() : KeychainSecretStore(QStringLiteral("test.service")) {}

    Notifier gate;
    QHash<QString, QString> platformValues;
    bool writesSucceed = true;
    int writes = 0;

protected:
    QCoro::Task<ReadAnswer> readEntry(QString key) override {
        co_await nextEmission(&gate, &Notifier::fired);
        const auto it = platformValues.constFind(key);
        if (it == platformValues.constEnd())
            co_return ReadAnswer{ReadOutcome::NotFound, {}};
        co_return ReadAnswer{ReadOutcome::Found, *it};
    }
    void writeEntry(const QString&, const std::optional<QString>&,
                    std::function<void(bool)> done) override {
        ++writes;
        const bool ok = writesSucceed;
        QTimer::singleShot(0, lifetime(), [done = std::move(done), ok] { done(ok); });
    }
};

QCoro::Task<bool> loadedWithin(SecretStore& store, int ms) {
    const bool done = co_await withTimeout(store.loaded(), ms);
    co_return done;
}

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadReadsTheStoredTokens() {
        ScriptedKeychain store;
        store.platformValues.insert(tokenKey, QStringLiteral("stored"));
        QVERIFY(!QCoro::waitFor(loadedWithin(store, 20)));

        QTimer::singleShot(10, &store.gate, [&store] { Q_EMIT store.gate.fired(); });
        QCoro::waitFor(store.load({tokenKey}, 2000));

        QCOMPARE(store.get(tokenKey).value_or(QString()), QStringLiteral("stored"));
        QVERIFY(store.persistent());
        QVERIFY(QCoro::waitFor(loadedWithin(store, 0)));
    }

    void anAnswerAfterTheTimeLimitChangesNothing() {
        ScriptedKeychain store;
        store.platformValues.insert(tokenKey, QStringLiteral("old sign-in"));
        QCoro::waitFor(store.load({tokenKey}, 30));
        QVERIFY(!store.persistent());
        QVERIFY(QCoro::waitFor(loadedWithin(store, 0)));

        store.set(tokenKey, QStringLiteral("newer sign-in"));
        Q_EMIT store.gate.fired(); // the credential store answers late
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(20)));

        QCOMPARE(store.get(tokenKey).value_or(QString()), QStringLiteral("newer sign-in"));
        QVERIFY(!store.persistent());
        QCOMPARE(store.writes, 0); // given up: nothing goes to the platform any more
    }

    void aFailedWriteKeepsTheSignInForTheRunAndTellsOnce() {
        ScriptedKeychain store;
        int told = 0;
        store.onPersistenceLost([&told] { ++told; });
        QTimer::singleShot(0, &store.gate, [&store] { Q_EMIT store.gate.fired(); });
        QCoro::waitFor(store.load({tokenKey}, 2000));
        QVERIFY(store.persistent());

        store.writesSucceed = false;
        store.set(tokenKey, QStringLiteral("t1"));
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
        store.set(tokenKey, QStringLiteral("t2"));
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));

        QVERIFY(!store.persistent());
        QCOMPARE(told, 1);
        QCOMPARE(store.get(tokenKey).value_or(QString()), QStringLiteral("t2"));
    }

    void aSuccessfulWriteStaysPersistentAndSilent() {
        ScriptedKeychain store;
        int told = 0;
        store.onPersistenceLost([&told] { ++told; });
        QTimer::singleShot(0, &store.gate, [&store] { Q_EMIT store.gate.fired(); });
        QCoro::waitFor(store.load({tokenKey}, 2000));
        store.set(tokenKey, QStringLiteral("t1"));
        store.remove(tokenKey);
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
        QVERIFY(store.persistent());
        QCOMPARE(told, 0);
        QCOMPARE(store.writes, 2);
    }

    void aMemoryStoreIsLoadedAtOnce() {
        MemorySecretStore store;
        QVERIFY(QCoro::waitFor(loadedWithin(store, 0)));
        QVERIFY(!store.persistent());
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
