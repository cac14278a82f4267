#include "core/build_settings.h"
#include "installer_fixture.h"
#include "shell/updater/guarded_file.h"
#include "shell/updater/installer_checks.h"
#include "shell/updater/semantic_version.h"
#include "shell/updater/updater_texts.h"
#include "support/fixture_files.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using namespace hc;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::function<void(hc::fixture::InstallerShape&)>)
Q_DECLARE_METATYPE(std::function<void(QByteArray&)>)

namespace {

const QString productMismatch = updaterText::productMismatch.toString();
const QString damaged = updaterText::damaged.toString();

QString contentCheck(const QByteArray& file, const QString& version = QStringLiteral("8.1.24")) {
    MemoryByteSource source(file);
    const Status status = verifyInstallerContent(source, version);
    return status ? QStringLiteral("OK") : status.error();
}

// Signed with one of the test-only key pairs; the build pins "publisher".
QByteArray signedBy(const QByteArray& file, const QString& key = u"publisher"_s) {
    return fixture::signedWith(file, test::fixturePath(u"test-signing/"_s + key));
}

const QByteArray& signedInstaller() {
    static const QByteArray file = signedBy(fixture::installer());
    return file;
}

QByteArray flipped(QByteArray file, qint64 at) {
    file[at] = char(file[at] ^ 0x01);
    return file;
}

} // namespace

class TestInstallerChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionRule_data() {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("answer"); // the cleaned version, or the failure text
        const QString refused = updaterText::versionNotHigher.toString();
        QTest::newRow("plain") << u"8.1.24"_s << u"8.1.24"_s;
        QTest::newRow("one v") << u"v8.1.24"_s << u"8.1.24"_s;
        QTest::newRow("two v") << u"vv8.1.24"_s << u"8.1.24"_s;
        QTest::newRow("spaces") << u" \t8.1.24\u3000"_s << u"8.1.24"_s;
        QTest::newRow("capital V") << u"V8.1.24"_s << refused;
        QTest::newRow("two parts") << u"8.1"_s << refused;
        QTest::newRow("same version") << u"8.1.23"_s << refused;
        QTest::newRow("lower") << u"8.0.99"_s << refused;
        QTest::newRow("build metadata") << u"8.1.23+1"_s << u"8.1.23+1"_s;
        QTest::newRow("pre-release of next minor") << u"8.2.0-rc.1"_s << u"8.2.0-rc.1"_s;
        QTest::newRow("pre-release of same") << u"8.1.23-rc.1"_s << refused;
        QTest::newRow("leading zero") << u"8.01.24"_s << refused;
        QTest::newRow("empty pre-release") << u"8.1.24-"_s << refused;
        QTest::newRow("four parts") << u"8.1.24.0"_s << refused;
        QTest::newRow("space inside") << u"v 8.1.24"_s << refused;
        QTest::newRow("huge number") << u"99999999999999999999.0.0"_s << refused;
    }
    void versionRule() {
        QFETCH(QString, published);
        QFETCH(QString, answer);
        const Result<QString> result = acceptableVersion(published, QStringLiteral("8.1.23"));
        QCOMPARE(result ? result.value() : result.error(), answer);
    }

    void precedence() {
        // Each ranks below the next.
        const QStringList ordered{u"1.0.0-alpha"_s, u"1.0.0-alpha.1"_s, u"1.0.0-alpha.beta"_s,
                                  u"1.0.0-beta"_s,  u"1.0.0-beta.2"_s,  u"1.0.0-beta.11"_s,
                                  u"1.0.0-rc.1"_s,  u"1.0.0"_s,         u"1.0.0+1"_s,
                                  u"1.0.0+2"_s,     u"1.0.1"_s,         u"1.10.0"_s};
        for (qsizetype i = 0; i + 1 < ordered.size(); ++i) {
            const auto lower = SemanticVersion::parse(ordered[i]);
            const auto higher = SemanticVersion::parse(ordered[i + 1]);
            QVERIFY2(lower && higher, qPrintable(ordered[i]));
            QVERIFY2(compareVersions(*lower, *higher) < 0, qPrintable(ordered[i]));
            QVERIFY2(compareVersions(*higher, *lower) > 0, qPrintable(ordered[i]));
        }
    }

    void quickCheck_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("answer");
        const QByteArray mib(1048576, '\0');
        QTest::newRow("missing") << QByteArray() << false << updaterText::notFound.toString();
        QTest::newRow("one byte short") << QByteArray(QByteArray("MZ") + mib).left(1048575) << true
                                        << updaterText::badSize.toString();
        QTest::newRow("not MZ") << QByteArray(QByteArray("ZM") + mib) << true
                                << updaterText::notProgram.toString();
        QTest::newRow("exactly 1 MiB")
            << QByteArray(QByteArray("MZ") + mib).left(1048576) << true << u"OK"_s;
    }
    void quickCheck() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("setup.exe"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const Status status = quickInstallerCheck(path);
        QCOMPARE(status ? QStringLiteral("OK") : status.error(), answer);
    }

    void versionResource_data() {
        using Edit = std::function<void(fixture::InstallerShape&)>;
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("answer");
        QTest::newRow("matching") << Edit([](auto&) {}) << u"OK"_s;
        QTest::newRow("PE32+") << Edit([](auto& s) { s.pe32Plus = true; }) << u"OK"_s;
        QTest::newRow("four-part version")
            << Edit([](auto& s) { s.tables[0].strings[1].second = QStringLiteral("8.1.24.0"); })
            << productMismatch;
        QTest::newRow("other product")
            << Edit([](auto& s) { s.tables[0].strings[0].second = QStringLiteral("禾川"); })
            << productMismatch;
        QTest::newRow("no translation list")
            << Edit([](auto& s) { s.withTranslationList = false; }) << productMismatch;
        QTest::newRow("second pair matches") << Edit([](auto& s) {
            s.translations.prepend({0x0409, 0x04b0});
            s.tables.prepend({QStringLiteral("040904b0"),
                              {{QStringLiteral("ProductName"), QStringLiteral("禾川云方")},
                               {QStringLiteral("ProductVersion"), QStringLiteral("8.1.20")}}});
        }) << u"OK"_s;
        QTest::newRow("table keyed in capitals")
            << Edit([](auto& s) { s.tables[0].name = QStringLiteral("080404B0"); }) << u"OK"_s;
        QTest::newRow("table of another pair")
            << Edit([](auto& s) { s.tables[0].name = QStringLiteral("040904b0"); })
            << productMismatch;
        QTest::newRow("two terminating zeros") << Edit([](auto& s) {
            s.tables[0].strings[1].second = QStringLiteral("8.1.24") + QChar(0);
        }) << productMismatch;
        QTest::newRow("no NSIS header")
            << Edit([](auto& s) { s.withNsisHeader = false; }) << damaged;
        QTest::newRow("uninstaller") << Edit([](auto& s) { s.flags = 0x1; }) << damaged;
        QTest::newRow("built without checksum") << Edit([](auto& s) { s.flags = 0x4; }) << damaged;
        QTest::newRow("silent, forced checksum") << Edit([](auto& s) { s.flags = 0xA; }) << u"OK"_s;
        QTest::newRow("header right after the stub")
            << Edit([](auto& s) { s.headerOffset = 0x600; }) << u"OK"_s;
    }
    void versionResource() {
        QFETCH(std::function<void(fixture::InstallerShape&)>, edit);
        QFETCH(QString, answer);
        fixture::InstallerShape shape;
        edit(shape);
        QCOMPARE(contentCheck(fixture::installer(shape)), answer);
    }

    void damage_data() {
        using Damage = std::function<void(QByteArray&)>;
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("answer");
        QTest::newRow("byte changed in the first 512")
            << Damage([](QByteArray& f) { f[0x50] = char(f[0x50] ^ 0x01); }) << u"OK"_s;
        QTest::newRow("byte changed after 512, before the header")
            << Damage([](QByteArray& f) { f[0x1000] = char(f[0x1000] ^ 0x01); }) << damaged;
        QTest::newRow("byte changed in the data")
            << Damage([](QByteArray& f) { f[f.size() / 2] = char(f[f.size() / 2] ^ 0x80); })
            << damaged;
        QTest::newRow("checksum changed")
            << Damage([](QByteArray& f) { f[f.size() - 1] = char(f[f.size() - 1] ^ 0x01); })
            << damaged;
        QTest::newRow("cut short") << Damage([](QByteArray& f) { f.chop(1); }) << damaged;
        QTest::newRow("length below 516")
            << Damage([](QByteArray& f) { fixture::put32(f, 0x2000 + 24, 515); }) << damaged;
        QTest::newRow("trailing bytes after the checksum")
            << Damage([](QByteArray& f) { f.append(4096, '\x7f'); }) << u"OK"_s;
        QTest::newRow("not a PE image")
            << Damage([](QByteArray& f) { fixture::put32(f, 0x3c, 0x7fffffff); })
            << productMismatch;
    }
    void damage() {
        QFETCH(std::function<void(QByteArray&)>, damage);
        QFETCH(QString, answer);
        QByteArray file = fixture::installer();
        damage(file);
        QCOMPARE(contentCheck(file), answer);
    }

    // Only what the publisher's pinned key signed may run, exactly as it was signed.
    void signature_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = signedInstaller();
        QVERIFY(!good.isEmpty());
        const qint64 checksumAt = fixture::certificateEntryAt(good) - 96 - 32 + 64;
        fixture::InstallerShape otherVersion;
        otherVersion.tables[0].strings[1].second = u"8.1.25"_s;
        QTest::newRow("signed with the pinned key") << good << true;
        QTest::newRow("PE checksum changed, left out of the digest")
            << flipped(good, checksumAt) << true;
        QTest::newRow("unsigned") << fixture::installer() << false;
        QTest::newRow("signed with another key")
            << signedBy(fixture::installer(), u"other"_s) << false;
        QTest::newRow("byte changed in the headers after signing") << flipped(good, 0x50) << false;
        QTest::newRow("byte changed in the data after signing")
            << flipped(good, good.size() / 2) << false;
        QTest::newRow("signature of another file")
            << fixture::withSignatureOf(fixture::installer(otherVersion), good) << false;
        QTest::newRow("bytes after the signature") << good + QByteArray(8, '\0') << false;
        QTest::newRow("signature cut short") << good.left(good.size() - 16) << false;
    }
    void signature() {
        QFETCH(QByteArray, file);
        QFETCH(bool, accepted);
        QVERIFY(!file.isEmpty());
        MemoryByteSource source(file);
        const Status status =
            verifyInstallerSignature(source, BuildSettings::current().installerSigningKeys);
        QCOMPARE(status ? u"OK"_s : status.error(),
                 accepted ? u"OK"_s : updaterText::signatureRefused.toString());
    }

    // The whole check as whoever publishes a release runs it, through the installer-check tool.
    void tool_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<bool>("withSignature");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("valid") << u"v8.1.24"_s << true << true << 0 << u"OK"_s;
        QTest::newRow("version not higher")
            << u"8.1.23"_s << true << true << 1 << updaterText::versionNotHigher.toString();
        QTest::newRow("version differs") << u"8.1.25"_s << true << true << 1 << productMismatch;
        QTest::newRow("damaged") << u"8.1.24"_s << false << true << 1 << damaged;
        QTest::newRow("unsigned") << u"8.1.24"_s << true << false << 1
                                  << updaterText::signatureRefused.toString();
    }
    void tool() {
        QFETCH(QString, version);
        QFETCH(bool, intact);
        QFETCH(bool, withSignature);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        const QString tools = qEnvironmentVariable("HC_TOOLS_DIR");
        const QString program = tools + QStringLiteral("/installer-check/installer-check");
        if (!QFile::exists(program))
            QSKIP("the installer-check tool is not built");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("任意 名称.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray content = withSignature ? signedInstaller() : fixture::installer();
        QVERIFY(!content.isEmpty());
        if (!intact)
            content[0x3000] = char(content[0x3000] ^ 0x10);
        file.write(content);
        file.close();
        QProcess process;
        process.start(program, {path, version});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), output);
    }

    // From the checks until the installer starts, nobody may change the file.
    void guardKeepsWritersOut() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("setup.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(!signedInstaller().isEmpty());
        file.write(signedInstaller());
        file.close();
        GuardedFile guard;
        QVERIFY(verifyInstallerFile(path, QStringLiteral("8.1.24"), guard));
        QVERIFY(guard.isOpen());
        QCOMPARE(writerMayEnter(path), false);
        guard.close();
        QCOMPARE(writerMayEnter(path), true);
    }

private:
    static bool writerMayEnter(const QString& path) {
#ifdef Q_OS_WIN
        QFile writer(path);
        return writer.open(QIODevice::ReadWrite);
#else
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
        return locked;
#endif
    }
};

QTEST_GUILESS_MAIN(TestInstallerChecks)
#include "tst_installer_checks.moc"
