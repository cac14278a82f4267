/*
 * Runs CloseFlow against a ShellCommands with scripted "is_tray_ready", "hide_to_tray" and
 * "exit_app" commands, and against CloseDialogs whose questions the Fixture answers at once. Each
 * test counts hides, exits and dialog questions. It also reads what CloseSettings stored in the
 * test preferences under storageKeys::closeBehavior and storageKeys::exitConfirm. The cases cover
 * the first close, a stored choice, a missing tray, a failed hide, the draft warning, two
 * overlapping close requests and the settings page.
 */
#include "core/storage_keys.h"
#include "shell/commands/shell_commands.h"
#include "support/test_context.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QSignalSpy>
#include <QTest>

using namespace hc;

namespace {

// Command handlers must return a QCoro task, so this wraps an already known result in one that
// completes immediately.
QCoro::Task<CommandResult> answer(CommandResult result) {
    co_return result;
}

// The close flow on scripted shell commands, with dialogs that answer what the test decides.
struct Fixture {
    test::TestContext ctx;
    ShellCommands commands;
    CloseSettings settings{ctx.preferences()};
    CloseDialogs dialogs;
    // Members are built in declaration order, so settings, dialogs and commands exist before flow
    // receives them.
    CloseFlow flow{settings, dialogs, commands};
    bool trayReady = true;
    bool hideFails = false;
    bool draft = false;
    int hides = 0;
    int exits = 0;
    int behaviorAsked = 0;
    int exitAsked = 0;
    bool lastHasDraft = false;
    // Left empty, the behavior dialog is answered as dismissed without a choice; the "dialog
    // closed" row relies on this.
    std::optional<BehaviorAnswer> behaviorAnswer;
    // Fields are {confirmed, don't ask again}: by default the exit is confirmed and the box is
    // unticked.
    ExitAnswer exitAnswer{true, false};

    Fixture() {
        commands.registerCommand(QStringLiteral("is_tray_ready"), [this](QJsonObject) {
            return answer(CommandResult::ok(QJsonValue(trayReady)));
        });
        commands.registerCommand(QStringLiteral("hide_to_tray"), [this](QJsonObject) {
            ++hides;
            return answer(hideFails ? CommandResult::fail(QStringLiteral("window gone"))
                                    : CommandResult::ok(QJsonValue()));
        });
        commands.registerCommand(QStringLiteral("exit_app"), [this](QJsonObject) {
            ++exits;
            return answer(CommandResult::ok(QJsonValue()));
        });
        flow.setDraftSource([this] { return draft; });
        // The handler answers inside the signal, so each question is resolved before requestClose
        // goes on, and close() needs no user.
        QObject::connect(&dialogs, &CloseDialogs::behaviorRequested, &dialogs, [this] {
            ++behaviorAsked;
            dialogs.resolveBehavior(behaviorAnswer);
        });
        QObject::connect(&dialogs, &CloseDialogs::exitRequested, &dialogs, [this](bool hasDraft) {
            ++exitAsked;
            lastHasDraft = hasDraft;
            dialogs.resolveExit(exitAnswer);
        });
    }

    // Blocks in QCoro::waitFor until the whole flow, including any command it runs, has finished.
    void close() { QCoro::waitFor(flow.requestClose()); }
    QString stored(QLatin1String key) { return ctx.preferences().get(key).value_or(u"<none>"_qs); }
};

} // namespace

class TestCloseFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstClose_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("exitConfirmed");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<int>("hides");
        QTest::addColumn<int>("exits");
        QTest::addColumn<QString>("storedBehavior");
        QTest::addColumn<QString>("storedConfirm");
        // Remembering any choice also stores exit confirmation as "true"; the tray path never
        // reaches the exit question.
        QTest::newRow("tray, remembered") << "tray" << true << true << false << 1 << 0 << "tray"
                                          << "true";
        QTest::newRow("tray, not remembered")
            << "tray" << false << true << false << 1 << 0 << "<none>"
            << "<none>";
        QTest::newRow("exit, remembered, confirmed")
            << "exit" << true << true << false << 0 << 1 << "exit"
            << "true";
        QTest::newRow("exit, remembered, cancelled")
            << "exit" << true << false << false << 0 << 0 << "exit"
            << "true";
        // Ticking "don't ask" on a confirmed exit saves exit with confirmation "false", even
        // though the behavior itself was not remembered.
        QTest::newRow("exit, not remembered, don't ask, exit")
            << "exit" << false << true << true << 0 << 1 << "exit"
            << "false";
        // A cancelled exit stores nothing, even with "don't ask" ticked.
        QTest::newRow("exit, don't ask, cancel stores nothing")
            << "exit" << false << false << true << 0 << 0 << "<none>"
            << "<none>";
        // An empty choice leaves behaviorAnswer empty, so the dialog closes without a choice:
        // nothing runs and nothing is stored.
        QTest::newRow("dialog closed") << "" << true << true << false << 0 << 0 << "<none>"
                                       << "<none>";
    }
    void firstClose() {
        QFETCH(QString, choice);
        QFETCH(bool, remember);
        QFETCH(bool, exitConfirmed);
        QFETCH(bool, dontAsk);
        QFETCH(int, hides);
        QFETCH(int, exits);
        QFETCH(QString, storedBehavior);
        QFETCH(QString, storedConfirm);
        Fixture f;
        if (!choice.isEmpty())
            f.behaviorAnswer = BehaviorAnswer{*parseCloseBehavior(choice), remember};
        f.exitAnswer = ExitAnswer{exitConfirmed, dontAsk};
        f.close();
        QCOMPARE(f.behaviorAsked, 1);
        QCOMPARE(f.hides, hides);
        QCOMPARE(f.exits, exits);
        QCOMPARE(f.stored(storageKeys::closeBehavior), storedBehavior);
        QCOMPARE(f.stored(storageKeys::exitConfirm), storedConfirm);
        // Every path, including a cancelled or dismissed dialog, must leave the flow idle again.
        QVERIFY(!f.flow.running());
    }

    // An unremembered choice still holds for the rest of the run: the second close hides again
    // without asking, although nothing was stored.
    void runBehaviorSkipsTheQuestion() {
        Fixture f;
        f.behaviorAnswer = BehaviorAnswer{CloseBehavior::Tray, false};
        f.close();
        f.close();
        QCOMPARE(f.behaviorAsked, 1);
        QCOMPARE(f.hides, 2);
    }

    void storedBehaviorIsUsed_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("exitAsked");
        QTest::addColumn<int>("exits");
        QTest::newRow("tray") << "tray"
                              << "" << 0 << 0 << 0;
        QTest::newRow("exit, confirm on") << "exit"
                                          << "" << 0 << 1 << 1;
        QTest::newRow("exit, confirm off") << "exit"
                                           << "false" << 0 << 0 << 1;
        // Any stored confirm value other than "false" keeps the question on. An unknown behavior
        // value counts as unset, so the question is asked.
        QTest::newRow("exit, confirm odd value") << "exit"
                                                 << "no" << 0 << 1 << 1;
        QTest::newRow("unknown value asks") << "minimize"
                                            << "" << 1 << 0 << 0;
    }
    void storedBehaviorIsUsed() {
        QFETCH(QString, stored);
        QFETCH(QString, confirm);
        QFETCH(int, asked);
        QFETCH(int, exitAsked);
        QFETCH(int, exits);
        Fixture f;
        f.ctx.preferences().set(storageKeys::closeBehavior, stored);
        if (!confirm.isEmpty())
            f.ctx.preferences().set(storageKeys::exitConfirm, confirm);
        f.close();
        QCOMPARE(f.behaviorAsked, asked);
        QCOMPARE(f.exitAsked, exitAsked);
        QCOMPARE(f.exits, exits);
    }

    // With "tray" stored but no tray ready, the close falls through to the exit question, and the
    // run behavior switches to Exit. Later closes skip the tray even once it is ready. In the
    // second fixture, confirmation is off, so the same case exits without asking.
    void trayMissingLeaves() {
        Fixture f;
        f.trayReady = false;
        f.ctx.preferences().set(storageKeys::closeBehavior, QStringLiteral("tray"));
        f.exitAnswer = ExitAnswer{false, false};
        f.close();
        QCOMPARE(f.hides, 0);
        QCOMPARE(f.exitAsked, 1);
        QCOMPARE(f.settings.runBehavior(), std::optional(CloseBehavior::Exit));
        // Later closes in the run go straight to the exit question.
        f.trayReady = true;
        f.close();
        QCOMPARE(f.hides, 0);
        QCOMPARE(f.exitAsked, 2);

        Fixture quiet;
        quiet.trayReady = false;
        quiet.ctx.preferences().set(storageKeys::closeBehavior, QStringLiteral("tray"));
        quiet.ctx.preferences().set(storageKeys::exitConfirm, QStringLiteral("false"));
        quiet.close();
        QCOMPARE(quiet.exits, 1);
        QCOMPARE(quiet.exitAsked, 0);
    }

    void trayCommandMissingCountsAsNoTray() {
        Fixture f;
        // None of the fixture's commands are registered on this ShellCommands, so "is_tray_ready"
        // is missing. The test expects trayAvailable to report false rather than fail.
        ShellCommands outside(false);
        CloseFlow flow(f.settings, f.dialogs, outside);
        QVERIFY(!QCoro::waitFor(flow.trayAvailable()));
    }

    void hideFailureKeepsTheWindow() {
        Fixture f;
        f.hideFails = true;
        f.ctx.preferences().set(storageKeys::closeBehavior, QStringLiteral("tray"));
        // ignoreMessage requires exactly this warning. After a failed hide the flow neither exits
        // nor falls back to the exit question.
        QTest::ignoreMessage(QtWarningMsg, "hide to tray failed: window gone");
        f.close();
        QCOMPARE(f.hides, 1);
        QCOMPARE(f.exits, 0);
        QCOMPARE(f.exitAsked, 0);
    }

    // Only an exit the doctor confirmed after the draft warning gives the draft up.
    void draftWarningReachesTheDialog_data() {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("discarded");
        QTest::newRow("no draft") << false << true << 0;
        QTest::newRow("draft, exit confirmed") << true << true << 1;
        QTest::newRow("draft, exit cancelled") << true << false << 0;
    }
    // The draft state must reach the exit dialog as its hasDraft flag. The draft-discarded
    // callback runs only when the exit is confirmed while a draft exists.
    void draftWarningReachesTheDialog() {
        QFETCH(bool, draft);
        QFETCH(bool, confirmed);
        QFETCH(int, discarded);
        Fixture f;
        int discards = 0;
        f.flow.setDraftDiscarded([&discards] { ++discards; });
        f.ctx.preferences().set(storageKeys::closeBehavior, QStringLiteral("exit"));
        f.draft = draft;
        f.exitAnswer = ExitAnswer{confirmed, false};
        f.close();
        QCOMPARE(f.lastHasDraft, draft);
        QCOMPARE(discards, discarded);
        QCOMPARE(f.exits, confirmed ? 1 : 0);
    }

    // With the automatic answer disconnected, the first request stays on its open question. The
    // second returns at once without asking again, and the flow stays running until the question
    // is resolved. A dismissal then ends the flow with neither a hide nor an exit.
    void twoQuickRequestsAskOnce() {
        Fixture f;
        QObject::disconnect(&f.dialogs, &CloseDialogs::behaviorRequested, nullptr, nullptr);
        QSignalSpy asked(&f.dialogs, &CloseDialogs::behaviorRequested);
        auto first = f.flow.requestClose();
        auto second = f.flow.requestClose();
        QCoro::waitFor(std::move(second));
        QCOMPARE(asked.size(), 1);
        QVERIFY(f.flow.running());
        f.dialogs.resolveBehavior(std::nullopt);
        QCoro::waitFor(std::move(first));
        QVERIFY(!f.flow.running());
        QCOMPARE(f.exits + f.hides, 0);
    }

    // save writes the strings "exit" and "false". reset removes the behavior and turns
    // confirmation back on, so the next close asks again.
    void settingsPage() {
        Fixture f;
        f.settings.save(CloseBehavior::Exit, false);
        QCOMPARE(f.stored(storageKeys::closeBehavior), QStringLiteral("exit"));
        QCOMPARE(f.stored(storageKeys::exitConfirm), QStringLiteral("false"));
        QCOMPARE(f.settings.get().behavior, std::optional(CloseBehavior::Exit));
        QVERIFY(!f.settings.get().exitConfirm);
        f.settings.reset();
        QCOMPARE(f.settings.get().behavior, std::nullopt);
        QVERIFY(f.settings.get().exitConfirm);
        f.close();
        QCOMPARE(f.behaviorAsked, 1);
    }
};

QTEST_GUILESS_MAIN(TestCloseFlow)
#include "tst_close_flow.moc"
