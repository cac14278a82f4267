#include "core/feedback.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

using namespace hc;

namespace {

ConfirmOptions titled(const QString& title) {
    ConfirmOptions options;
    options.title = title;
    return options;
}

QCoro::Task<std::pair<bool, bool>> askTwice(Feedback* feedback) {
    auto first = feedback->askConfirm(titled(QStringLiteral("删除？")));
    const bool second = co_await feedback->askConfirm(titled(QStringLiteral("再问")));
    // The host answers the first only after the second was refused.
    feedback->answerConfirm(true);
    const bool firstAnswer = co_await std::move(first);
    co_return std::pair{firstAnswer, second};
}

} // namespace

class TestFeedback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayTimes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        QTest::newRow("success") << int(NoticeKind::Success) << 0 << 2600;
        QTest::newRow("info") << int(NoticeKind::Info) << 0 << 2600;
        QTest::newRow("warning") << int(NoticeKind::Warning) << 0 << 2600;
        QTest::newRow("error") << int(NoticeKind::Error) << 0 << 3200;
        QTest::newRow("given time") << int(NoticeKind::Error) << 5000 << 5000;
    }
    void displayTimes() {
        QFETCH(int, kind);
        QFETCH(int, given);
        QFETCH(int, shown);
        Feedback feedback;
        QObject host;
        feedback.attachHost(&host);
        QSignalSpy spy(&feedback, &Feedback::noticeRaised);
        feedback.notify(NoticeKind(kind), QStringLiteral("已保存"), given);
        QCOMPARE(spy.size(), 1);
        const auto notice = spy.first().first().value<Notice>();
        QCOMPARE(notice.durationMs, shown);
        QCOMPARE(notice.text, QStringLiteral("已保存"));
    }

    void noticeBeforeHostGoesToLog() {
        Feedback feedback;
        QSignalSpy spy(&feedback, &Feedback::noticeRaised);
        QTest::ignoreMessage(QtInfoMsg, "notice before the window: error 网络异常");
        feedback.error(QStringLiteral("网络异常"));
        QCOMPARE(spy.size(), 0);
    }

    void secondConfirmIsRefusedAtOnce() {
        Feedback feedback;
        QObject host;
        feedback.attachHost(&host);
        QSignalSpy shown(&feedback, &Feedback::confirmRequested);
        const auto [first, second] = QCoro::waitFor(askTwice(&feedback));
        QCOMPARE(second, false);
        QCOMPARE(first, true);
        QCOMPARE(shown.size(), 1);
        QVERIFY(!feedback.confirmOpen());
    }

    void confirmWithoutHostIsFalse() {
        Feedback feedback;
        QCOMPARE(QCoro::waitFor(feedback.askConfirm(ConfirmOptions{})), false);
    }

    void hostGoneCancelsOpenConfirm() {
        Feedback feedback;
        auto* host = new QObject;
        feedback.attachHost(host);
        auto task = feedback.askConfirm(ConfirmOptions{});
        QVERIFY(feedback.confirmOpen());
        delete host;
        QCOMPARE(QCoro::waitFor(std::move(task)), false);
        QVERIFY(!feedback.hasHost());
    }

    void busyHasOneMessage() {
        Feedback feedback;
        QSignalSpy spy(&feedback, &Feedback::busyChanged);
        feedback.showBusy(QStringLiteral("正在提交"));
        feedback.showBusy(QStringLiteral("正在支付"));
        QCOMPARE(feedback.busyMessage(), QStringLiteral("正在支付"));
        feedback.hideBusy();
        feedback.hideBusy();
        QVERIFY(!feedback.busy());
        QCOMPARE(spy.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestFeedback)
#include "tst_feedback.moc"
