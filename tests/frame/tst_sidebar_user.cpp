#include "frame/sidebar_menu.h"

#include <QTest>

using namespace hc;

class TestSidebarUser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userBlock_data() {
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("doctorName");
        QTest::addColumn<QString>("profileTitle");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("userTitle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("avatarUrl");
        QTest::newRow("nothing known") << false << ""
                                       << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "医生"
                                       << "执业医师"
                                       << "";
        QTest::newRow("user only") << false << ""
                                   << ""
                                   << ""
                                   << "李青"
                                   << "主治医师"
                                   << "李青"
                                   << "主治医师"
                                   << "";
        QTest::newRow("profile wins") << true << "https://img.test/a.png"
                                      << "王明"
                                      << "副主任医师"
                                      << "李青"
                                      << "主治医师"
                                      << "王明"
                                      << "副主任医师"
                                      << "https://img.test/a.png";
        QTest::newRow("relative avatar") << true << "/uploads/a.png"
                                         << "王明"
                                         << ""
                                         << "李青"
                                         << "主治医师"
                                         << "王明"
                                         << "执业医师"
                                         << "";
        QTest::newRow("profile without name") << true << ""
                                              << ""
                                              << "医师"
                                              << "李青"
                                              << ""
                                              << "李青"
                                              << "医师"
                                              << "";
    }
    void userBlock() {
        QFETCH(bool, hasProfile);
        QFETCH(QString, avatar);
        QFETCH(QString, doctorName);
        QFETCH(QString, profileTitle);
        QFETCH(QString, userName);
        QFETCH(QString, userTitle);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, avatarUrl);
        const SidebarProfile profile{avatar, doctorName, profileTitle};
        const SidebarUser user =
            sidebarUserOf(hasProfile ? &profile : nullptr, userName, userTitle);
        QCOMPARE(user.displayName, name);
        QCOMPARE(user.title, title);
        QCOMPARE(user.avatarUrl, avatarUrl);
        QCOMPARE(user.initial(), name.left(1));
    }

    void groupsInOrder() {
        QStringList labels;
        QStringList headings;
        for (const SidebarGroup& group : sidebarGroups()) {
            headings.append(group.heading);
            for (const SidebarEntry& entry : group.entries)
                labels.append(entry.label);
        }
        QCOMPARE(headings,
                 (QStringList{QString(), QStringLiteral("开方管理"), QStringLiteral("模板管理"),
                              QStringLiteral("AI智能"), QStringLiteral("其他功能")}));
        QCOMPARE(labels.size(), 10);
        QCOMPARE(labels.first(), QStringLiteral("工作台"));
        QCOMPARE(labels.last(), QStringLiteral("设置"));
    }
};

QTEST_GUILESS_MAIN(TestSidebarUser)
#include "tst_sidebar_user.moc"
