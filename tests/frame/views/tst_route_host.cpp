#include "core/feedback.h"
#include "frame/router.h"
#include "frame/views/route_host.h"
#include "frame/views/view_registry.h"
#include "shell/commands/shell_commands.h"
#include "support/test_context.h"
#include "ui/view_context.h"

#include <QLabel>
#include <QTest>

using namespace hc;

namespace {

// Screens that show the address they were built for, and count how often they were built.
struct Fixture {
    test::TestContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    ViewRegistry registry;
    int built = 0;
    RouteHost host{registry, view};

    Fixture() {
        router.setLoginSource([] { return true; });
        router.markInitialized();
        registry.setFallback([this](const ViewContext&, const RouteLocation& at, QWidget* parent) {
            ++built;
            return new QLabel(at.fullPath(), parent);
        });
        QObject::connect(&router, &Router::navigated, &host,
                         [this](const RouteLocation& to) { host.showRoute(to); });
    }
    QString shown() const { return static_cast<QLabel*>(host.currentView())->text(); }
};

} // namespace

class TestRouteHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptAliveScreenIsFoundAgain() {
        Fixture f;
        f.router.push(QStringLiteral("records"));
        QWidget* records = f.host.currentView();
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("1")}});
        f.router.back();
        QCOMPARE(f.host.currentView(), records);
        QCOMPARE(f.built, 2);
    }

    void otherScreensAreBuiltAfresh() {
        Fixture f;
        f.router.push(QStringLiteral("workbench"));
        QPointer<QWidget> first = f.host.currentView();
        f.router.push(QStringLiteral("mall"));
        f.router.push(QStringLiteral("workbench"));
        QCOMPARE(f.built, 3);
        QTRY_VERIFY(first.isNull()); // the left screen is dropped
    }

    void oneScreenPerOrder() {
        Fixture f;
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("1")}});
        QWidget* one = f.host.currentView();
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("2")}});
        QVERIFY(f.host.currentView() != one);
        QCOMPARE(f.shown(), QStringLiteral("/orders/2"));
    }

    void registeredFactoryWins() {
        Fixture f;
        f.registry.add(QStringLiteral("settings"),
                       [](const ViewContext& c, const RouteLocation&, QWidget* parent) {
                           return new QLabel(c.router.current().name() + u"!", parent);
                       });
        f.router.push(QStringLiteral("settings"));
        QCOMPARE(f.shown(), QStringLiteral("settings!"));
        QCOMPARE(f.built, 0);
    }
};

QTEST_MAIN(TestRouteHost)
#include "tst_route_host.moc"
