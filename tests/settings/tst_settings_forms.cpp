#include "core/build_settings.h"
#include "settings/password_form.h"
#include "settings/personal_info_form.h"
#include "settings/settings_texts.h"
#include "settings/text_length.h"

#include <QTest>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using Mode = passwordForm::Mode;

Q_DECLARE_METATYPE(hc::passwordForm::Mode)

namespace {

const QString kOptional = QStringLiteral("-"); // no error expected

QString orDash(const std::optional<QString>& error) {
    return error.value_or(kOptional);
}

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

} // namespace

class TestSettingsForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textIsCutByCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString plain200(200, QChar(u'医'));
        QTest::newRow("250 pasted keep 200") << plain200 + QString(50, QChar(u'方')) << plain200;
        // The 200th character is a surrogate pair: kept whole, never split.
        const QString pairAt200 = QString(199, QChar(u'a')) + kSmile;
        QTest::newRow("pair at the edge stays whole")
            << pairAt200 + QString(50, QChar(u'b')) << pairAt200;
        QTest::newRow("pairs count once")
            << QString(kSmile).repeated(250) << QString(kSmile).repeated(200);
        QTest::newRow("short text untouched") << QStringLiteral("擅长脾胃病") << "擅长脾胃病";
    }
    void textIsCutByCharacters() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QString limited = textLength::limited(text, personalInfo::maxTextLength);
        QCOMPARE(limited, kept);
        QVERIFY(textLength::codePoints(limited) <= 200);
        QVERIFY(limited.isEmpty() || !limited.back().isHighSurrogate());
    }

    void counterCountsCharacters() {
        QCOMPARE(personalInfo::counterText(QString(kSmile).repeated(200)), u"200/200字"_s);
        QCOMPARE(personalInfo::counterText(QString()), u"0/200字"_s);
    }

    void passwordErrors_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("oldError");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("confirmError");
        QTest::newRow("change: empty old and short new at once") << Mode::Change << ""
                                                                 << "12345"
                                                                 << "12345"
                                                                 << "请输入旧密码"
                                                                 << "密码至少6位" << kOptional;
        QTest::newRow("all empty") << Mode::Change << ""
                                   << ""
                                   << ""
                                   << "请输入旧密码"
                                   << "请输入新密码"
                                   << "请确认新密码";
        QTest::newRow("set: no old password asked")
            << Mode::Set << ""
            << "abcdef"
            << "abcdef" << kOptional << kOptional << kOptional;
        QTest::newRow("spaces count")
            << Mode::Set << ""
            << "abcdef "
            << "abcdef" << kOptional << kOptional << "两次输入的密码不一致";
        QTest::newRow("valid change") << Mode::Change << "old-pass"
                                      << "new-pass"
                                      << "new-pass" << kOptional << kOptional << kOptional;
    }
    void passwordErrors() {
        QFETCH(Mode, mode);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        const passwordForm::Errors errors =
            passwordForm::validate(mode, {oldPassword, newPassword, confirmation});
        QTEST(orDash(errors.oldPassword), "oldError");
        QTEST(orDash(errors.newPassword), "newError");
        QTEST(orDash(errors.confirmation), "confirmError");
    }

    void passwordModes() {
        const passwordForm::Texts change = passwordForm::textsFor(Mode::Change);
        QCOMPARE(change.title, u"修改登录密码"_s);
        QCOMPARE(change.button, u"确认修改"_s);
        QCOMPARE(change.tips.last(), u"2. 修改密码后需要重新登录"_s);
        const passwordForm::Texts set = passwordForm::textsFor(Mode::Set);
        QCOMPARE(set.title, u"设置登录密码"_s);
        QCOMPARE(set.heading, u"设置密码"_s);
        QCOMPARE(set.success, u"密码设置成功"_s);
        QCOMPARE(set.tips.size(), 4);
    }

    void closePreference_data() {
        QTest::addColumn<int>("behavior"); // -1 none, 0 tray, 1 exit
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("text");
        QTest::newRow("not set") << -1 << true << "尚未设置：点击关闭时会先询问";
        QTest::newRow("tray") << 0 << false << "最小化到系统托盘（仍在后台运行）";
        QTest::newRow("exit, confirmed") << 1 << true << "直接退出程序（退出前确认）";
        QTest::newRow("exit") << 1 << false << "直接退出程序";
    }
    void closePreference() {
        QFETCH(int, behavior);
        QFETCH(bool, confirm);
        CloseSettings::Snapshot snapshot;
        if (behavior >= 0)
            snapshot.behavior = behavior == 0 ? CloseBehavior::Tray : CloseBehavior::Exit;
        snapshot.exitConfirm = confirm;
        QTEST(settingsTexts::closePreference(snapshot), "text");
    }

    void aboutTexts() {
        BuildSettings settings;
        settings.appVersion = QStringLiteral("8.1.23");
        settings.appVersionCode = 833;
        QCOMPARE(settingsTexts::currentVersion(settings), u"当前版本：v8.1.23（构建 833）"_s);
        QCOMPARE(settingsTexts::platformLine(QStringLiteral("windows")),
                 u"医生桌面端（Windows）"_s);
    }
};

QTEST_GUILESS_MAIN(TestSettingsForms)
#include "tst_settings_forms.moc"
