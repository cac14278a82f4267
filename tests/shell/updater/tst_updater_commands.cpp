#include "installer_fixture.h"
#include "shell/commands/shell_commands.h"
#include "shell/updater/update_paths.h"
#include "shell/updater/updater_commands.h"
#include "shell/updater/updater_texts.h"
#include "support/fixture_files.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString answerText(const CommandResult& result) {
    if (!result)
        return result.error();
    return result.value().isNull() ? u"null"_s : result.value().toString();
}

const QByteArray previousInstaller = "the installer of an earlier download";

// QCoro::waitFor needs a value it can default-construct.
// What the server answers for each path of the download tests.
test::TestServer::Response installerRoute(const QByteArray& path, const QByteArray& body,
                                          quint16 port) {
    using Server = test::TestServer;
    Server::Response response;
    response.body = body;
    if (path == "/unsized") {
        response.omitContentLength = true;
    } else if (path == "/moved") {
        return Server::redirect(QStringLiteral("https://localhost:%1/ok").arg(port));
    } else if (path == "/insecure") {
        return Server::redirect(QStringLiteral("http://localhost:%1/ok").arg(port));
    } else if (path == "/partial") {
        response.status = 206;
    } else if (path == "/short") {
        response.body = body.left(1048575);
    } else if (path == "/zip") {
        response.body = "PK" + body.mid(2);
    } else if (path == "/stall") {
        response.stallAfterBytes = 300000;
    } else if (path == "/slow") {
        // The body takes far longer than the connection limit the test sets.
        response.chunkSize = 200000;
        response.chunkIntervalMs = 60;
    } else if (path != "/ok" && QUrl::fromPercentEncoding(path) != u"/v8 setup|win.exe") {
        return Server::json("{}", 404);
    }
    return response;
}

QCoro::Task<std::optional<CommandResult>> settled(QCoro::Task<CommandResult> task) {
    co_return co_await std::move(task);
}

CommandResult waitFor(QCoro::Task<CommandResult> task) {
    return *QCoro::waitFor(settled(std::move(task)));
}

} // namespace

class TestUpdaterCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_paths = UpdatePaths::current();
        QVERIFY(m_paths.updateDir.startsWith(QDir(m_temp->path()).canonicalPath()));
        m_started.clear();
        m_exitRequests = 0;
        m_progress.clear();
        m_startFailure.clear();
    }
    void cleanup() {
        qputenv("TMPDIR", m_savedTmp);
        m_commands.reset();
        m_temp.reset();
    }

    void download_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("answer"); // "installer" for the installer's path
        QTest::addColumn<qint64>("total");   // of every progress event; -1: no events
        QTest::addColumn<int>("waitLimitMs");
        QTest::addColumn<int>("connectLimitMs"); // 0: the product's
        const QString failed = updaterText::downloadFailed.toString();
        const qint64 size = fixture::installer().size();
        QTest::newRow("declared length") << u"{base}/ok"_s << u"installer"_s << size << 0 << 0;
        QTest::newRow("spaces around") << u"  {base}/ok \t"_s << u"installer"_s << size << 0 << 0;
        QTest::newRow("scheme in capitals")
            << u"HTTPS://localhost:{port}/ok"_s << u"installer"_s << size << 0 << 0;
        QTest::newRow("no declared length")
            << u"{base}/unsized"_s << u"installer"_s << 0ll << 0 << 0;
        QTest::newRow("redirect to https") << u"{base}/moved"_s << u"installer"_s << size << 0 << 0;
        QTest::newRow("redirect to http")
            << u"{base}/insecure"_s << QString(failed + updaterText::networkFailure) << -1ll << 0
            << 0;
        QTest::newRow("206") << u"{base}/partial"_s << QString(failed + u"服务器返回 HTTP 206")
                             << -1ll << 0 << 0;
        QTest::newRow("404") << u"{base}/missing"_s << QString(failed + u"服务器返回 HTTP 404")
                             << -1ll << 0 << 0;
        QTest::newRow("one byte short of 1 MiB")
            << u"{base}/short"_s << updaterText::badSize.toString() << 1048575ll << 0 << 0;
        QTest::newRow("not a program")
            << u"{base}/zip"_s << updaterText::notProgram.toString() << size << 0 << 0;
        QTest::newRow("stalls halfway")
            << u"{base}/stall"_s << QString(failed + updaterText::networkTimeout) << size << 300
            << 0;
        QTest::newRow("space and bar in the path")
            << u"{base}/v8 setup|win.exe"_s << u"installer"_s << size << 0 << 0;
        QTest::newRow("body slower than the connection limit")
            << u"{base}/slow"_s << u"installer"_s << size << 0 << 100;
        QTest::newRow("http") << u"http://127.0.0.1:{port}/ok"_s
                              << updaterText::httpsOnly.toString() << -1ll << 0 << 0;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/setup.exe"_s << updaterText::httpsOnly.toString()
                             << -1ll << 0 << 0;
        QTest::newRow("file without host")
            << u"file:///tmp/setup.exe"_s << updaterText::httpsOnly.toString() << -1ll << 0 << 0;
        QTest::newRow("no address")
            << u"setup.exe"_s << updaterText::badAddress.toString() << -1ll << 0 << 0;
        QTest::newRow("blank") << u"   "_s << updaterText::badAddress.toString() << -1ll << 0 << 0;
    }
    void download() {
        QFETCH(QString, url);
        QFETCH(QString, answer);
        QFETCH(qint64, total);
        QFETCH(int, waitLimitMs);
        QFETCH(int, connectLimitMs);
        const QByteArray body = fixture::installer();
        test::TestServer server(test::TestServer::Mode::Https);
        QVERIFY(server.listen());
        server.setHandler([&server, body](const test::TestServer::Request& request) {
            return installerRoute(request.target, body, server.port());
        });
        writeFile(m_paths.installerPath, previousInstaller);
        makeCommands(waitLimitMs, connectLimitMs);

        url.replace(u"{base}"_s, server.baseUrl())
            .replace(u"{port}"_s, QString::number(server.port()));
        const CommandResult result = invoke(u"download_installer"_s, {{u"url"_s, url}});

        const bool downloaded = answer == u"installer";
        QCOMPARE(answerText(result), downloaded ? m_paths.installerPath : answer);
        QVERIFY(!QFile::exists(m_paths.partialPath));
        QCOMPARE(readFile(m_paths.installerPath), downloaded ? body : previousInstaller);
        if (total < 0) {
            QVERIFY(m_progress.isEmpty());
            return;
        }
        QVERIFY(!m_progress.isEmpty());
        qint64 received = 0;
        for (const auto& [got, declared] : m_progress) {
            QCOMPARE(declared, total);
            QVERIFY(got > received);
            received = got;
        }
        if (waitLimitMs == 0)
            QCOMPARE(received, downloaded ? body.size() : total);
    }

    // A body beyond the bound is refused by its declared length, or stopped once it passes the
    // bound when none is declared; nothing of it stays.
    void sizeBound_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("downloaded");
        const qint64 size = fixture::installer().size();
        QTest::newRow("declared, within") << u"/ok"_s << size << true;
        QTest::newRow("declared, beyond") << u"/ok"_s << (size - 1) << false;
        QTest::newRow("undeclared, within") << u"/unsized"_s << size << true;
        QTest::newRow("undeclared, beyond") << u"/unsized"_s << (size - 1) << false;
    }
    void sizeBound() {
        QFETCH(QString, path);
        QFETCH(qint64, bound);
        QFETCH(bool, downloaded);
        const QByteArray body = fixture::installer();
        test::TestServer server(test::TestServer::Mode::Https);
        QVERIFY(server.listen());
        server.setHandler([&server, body](const test::TestServer::Request& request) {
            return installerRoute(request.target, body, server.port());
        });
        writeFile(m_paths.installerPath, previousInstaller);
        makeCommands(0, 0, bound);
        const CommandResult result =
            invoke(u"download_installer"_s, {{u"url"_s, QString(server.baseUrl() + path)}});
        QCOMPARE(answerText(result),
                 downloaded ? m_paths.installerPath
                            : QString(updaterText::downloadFailed +
                                      updaterText::tooLarge.toString().arg(bound >> 20)));
        QVERIFY(!QFile::exists(m_paths.partialPath));
        QCOMPARE(readFile(m_paths.installerPath), downloaded ? body : previousInstaller);
        for (const auto& [received, total] : m_progress)
            QVERIFY(received <= bound);
    }

    // Cancelling while the body streams: the download answers "CANCELLED", the partial file is
    // gone and the earlier installer stays. The server never finishes, so only the watcher can
    // end this download.
    void cancelDuringBody() {
        test::TestServer server(test::TestServer::Mode::Https);
        QVERIFY(server.listen());
        const QByteArray body = fixture::installer();
        server.setHandler([body](const test::TestServer::Request&) {
            test::TestServer::Response stalled;
            stalled.body = body;
            stalled.stallAfterBytes = 400000;
            return stalled;
        });
        writeFile(m_paths.installerPath, previousInstaller);
        makeCommands();
        const QString url = server.baseUrl() + u"/stall";
        auto download = m_commands->invoke(u"download_installer"_s, {{u"url"_s, url}});
        QTRY_VERIFY(!m_progress.isEmpty() && m_progress.last().first == 400000);
        QVERIFY(QFile::exists(m_paths.partialPath));

        QCOMPARE(answerText(invoke(u"cancel_download"_s, {})), u"null"_s);
        QCOMPARE(answerText(waitFor(std::move(download))), updaterText::cancelled.toString());
        QVERIFY(!QFile::exists(m_paths.partialPath));
        QCOMPARE(readFile(m_paths.installerPath), previousInstaller);
    }

    // A second download takes the next number: the first answers "CANCELLED" and lets go of the
    // partial file before the second writes it.
    void secondDownloadCancelsTheFirst() {
        test::TestServer server(test::TestServer::Mode::Https);
        QVERIFY(server.listen());
        const QByteArray body = fixture::installer();
        server.setHandler([body](const test::TestServer::Request& request) {
            test::TestServer::Response response;
            response.body = body;
            if (request.target == "/stall")
                response.stallAfterBytes = 400000;
            return response;
        });
        makeCommands();
        auto first = m_commands->invoke(u"download_installer"_s,
                                        {{u"url"_s, QString(server.baseUrl() + u"/stall")}});
        QTRY_VERIFY(!m_progress.isEmpty() && m_progress.last().first == 400000);

        auto second = m_commands->invoke(u"download_installer"_s,
                                         {{u"url"_s, QString(server.baseUrl() + u"/ok")}});
        QCOMPARE(answerText(waitFor(std::move(first))), updaterText::cancelled.toString());
        QCOMPARE(answerText(waitFor(std::move(second))), m_paths.installerPath);
        QCOMPARE(readFile(m_paths.installerPath), body);
        QVERIFY(!QFile::exists(m_paths.partialPath));
    }

    // Ending the program mid-download: the download stops and its partial file is gone before
    // teardown goes on.
    void programEndStopsTheDownload() {
        test::TestServer server(test::TestServer::Mode::Https);
        QVERIFY(server.listen());
        const QByteArray body = fixture::installer();
        server.setHandler([body](const test::TestServer::Request&) {
            test::TestServer::Response stalled;
            stalled.body = body;
            stalled.stallAfterBytes = 400000;
            return stalled;
        });
        makeCommands();
        auto download = m_commands->invoke(u"download_installer"_s,
                                           {{u"url"_s, QString(server.baseUrl() + u"/stall")}});
        QTRY_VERIFY(!m_progress.isEmpty() && m_progress.last().first == 400000);
        QVERIFY(QFile::exists(m_paths.partialPath));

        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        QVERIFY(!QFile::exists(m_paths.partialPath));
        QCOMPARE(answerText(waitFor(std::move(download))), updaterText::cancelled.toString());
    }

    void cancelWithoutDownload() {
        makeCommands();
        QCOMPARE(answerText(invoke(u"cancel_download"_s, {})), u"null"_s);
        QVERIFY(!QFile::exists(m_paths.updateDir));
    }

    void launch_data() {
        QTest::addColumn<QString>("path"); // {installer}, {temp} and {link} are filled in
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("startFailure");
        QTest::addColumn<QString>("answer");
        const QByteArray good = fixture::signedWith(fixture::installer(),
                                                    test::fixturePath(u"test-signing/publisher"_s));
        QVERIFY(!good.isEmpty());
        QByteArray damaged = good;
        damaged[0x4000] = char(damaged[0x4000] ^ 0x01);
        const QString location = updaterText::badLocation.toString();
        QTest::newRow("installer")
            << u"{installer}"_s << u"v8.1.24"_s << good << QString() << u"null"_s;
        QTest::newRow("doubled separator")
            << u"{temp}//hechuan_doctor_update//hechuan_doctor_update_setup.exe"_s << u"8.1.24"_s
            << good << QString() << u"null"_s;
        QTest::newRow("temp dir in another form")
            << u"{link}/hechuan_doctor_update/hechuan_doctor_update_setup.exe"_s << u"8.1.24"_s
            << good << QString() << location;
        QTest::newRow("dot component")
            << u"{temp}/./hechuan_doctor_update/hechuan_doctor_update_setup.exe"_s << u"8.1.24"_s
            << good << QString() << location;
        QTest::newRow("another file") << u"{temp}/hechuan_doctor_update_setup.exe"_s << u"8.1.24"_s
                                      << good << QString() << location;
        QTest::newRow("version not higher") << u"{installer}"_s << u"8.1.23"_s << good << QString()
                                            << updaterText::versionNotHigher.toString();
        QTest::newRow("version differs from the file")
            << u"{installer}"_s << u"8.1.25"_s << good << QString()
            << updaterText::productMismatch.toString();
        QTest::newRow("damaged") << u"{installer}"_s << u"8.1.24"_s << damaged << QString()
                                 << updaterText::damaged.toString();
        QTest::newRow("intact but unsigned")
            << u"{installer}"_s << u"8.1.24"_s << fixture::installer() << QString()
            << updaterText::signatureRefused.toString();
        QTest::newRow("missing") << u"{installer}"_s << u"8.1.24"_s << QByteArray() << QString()
                                 << updaterText::notFound.toString();
        QTest::newRow("cannot start")
            << u"{installer}"_s << u"8.1.24"_s << good << u"access denied (os error 5)"_s
            << QString(updaterText::startFailed + u"access denied (os error 5)");
    }
    void launch() {
        QFETCH(QString, path);
        QFETCH(QString, version);
        QFETCH(QByteArray, content);
        QFETCH(QString, startFailure);
        QFETCH(QString, answer);
        if (!content.isEmpty())
            writeFile(m_paths.installerPath, content);
        const QString temp = QDir(m_temp->path()).canonicalPath();
        const QString link = m_temp->filePath(u"link"_s);
        QVERIFY(QFile::link(temp, link));
        path.replace(u"{installer}"_s, m_paths.installerPath)
            .replace(u"{temp}"_s, temp)
            .replace(u"{link}"_s, link);
        m_startFailure = startFailure;
        makeCommands();

        const CommandResult result =
            invoke(u"launch_installer"_s, {{u"path"_s, path}, {u"expectedVersion"_s, version}});

        QCOMPARE(answerText(result), answer);
        const bool launched = answer == u"null";
        QCOMPARE(m_exitRequests, launched ? 1 : 0);
        if (launched || !startFailure.isEmpty())
            QCOMPARE(m_started, QStringList({path, u"/P"_s, u"/UPDATE"_s, u"/R"_s}));
        else
            QVERIFY(m_started.isEmpty());
        QCOMPARE(readFile(m_paths.installerPath), content); // left for another try
    }

#ifndef Q_OS_WIN
    // Elsewhere than on Windows the installer cannot run; the launch says so instead of ending.
    void windowsProgramCannotStartHere() {
        const QByteArray installer = fixture::signedWith(
            fixture::installer(), test::fixturePath(u"test-signing/publisher"_s));
        QVERIFY(!installer.isEmpty());
        writeFile(m_paths.installerPath, installer);
        ShellCommands commands;
        UpdaterOptions options;
        options.requestExit = [this] {
            ++m_exitRequests;
        };
        registerUpdaterCommands(commands, options);
        const CommandResult result =
            waitFor(commands.invoke(u"launch_installer"_s, {{u"path"_s, m_paths.installerPath},
                                                            {u"expectedVersion"_s, u"8.1.24"_s}}));
        QVERIFY(!result);
        QVERIFY2(result.error().startsWith(updaterText::startFailed), qPrintable(result.error()));
        QCOMPARE(m_exitRequests, 0);
    }
#endif

    void deleteInstaller_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("installer") << u"{installer}"_s << true;
        QTest::newRow("same name elsewhere")
            << u"{temp}/hechuan_doctor_update_setup.exe"_s << false;
        QTest::newRow("partial file") << u"{installer}.part"_s << false;
        QTest::newRow("temp dir in another form")
            << u"{link}/hechuan_doctor_update/hechuan_doctor_update_setup.exe"_s << false;
    }
    void deleteInstaller() {
        QFETCH(QString, path);
        QFETCH(bool, deleted);
        const QString temp = QDir(m_temp->path()).canonicalPath();
        const QString link = m_temp->filePath(u"link"_s);
        QVERIFY(QFile::link(temp, link));
        const QStringList files{m_paths.installerPath, m_paths.partialPath,
                                temp + u"/hechuan_doctor_update_setup.exe"};
        for (const QString& file : files)
            writeFile(file, previousInstaller);
        path.replace(u"{installer}"_s, m_paths.installerPath)
            .replace(u"{temp}"_s, temp)
            .replace(u"{link}"_s, link);
        makeCommands();

        QCOMPARE(answerText(invoke(u"delete_installer"_s, {{u"path"_s, path}})), u"null"_s);
        QCOMPARE(QFile::exists(m_paths.installerPath), !deleted);
        QVERIFY(QFile::exists(m_paths.partialPath));
        QVERIFY(QFile::exists(files[2]));
    }

    void arguments_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("answer");
        QTest::newRow("download without url") << u"download_installer"_s << QJsonObject{}
                                              << u"download_installer: missing argument `url`"_s;
        QTest::newRow("download with a number")
            << u"download_installer"_s << QJsonObject{{u"url"_s, 5}}
            << u"download_installer: argument `url` must be text"_s;
        QTest::newRow("launch without version")
            << u"launch_installer"_s << QJsonObject{{u"path"_s, u"x"_s}}
            << u"launch_installer: missing argument `expectedVersion`"_s;
        QTest::newRow("delete without path") << u"delete_installer"_s << QJsonObject{}
                                             << u"delete_installer: missing argument `path`"_s;
    }
    void arguments() {
        QFETCH(QString, command);
        QFETCH(QJsonObject, args);
        QFETCH(QString, answer);
        makeCommands();
        QCOMPARE(answerText(invoke(command, args)), answer);
        QCOMPARE(m_exitRequests, 0);
    }

private:
    void makeCommands(int waitLimitMs = 0, int connectLimitMs = 0, qint64 maxBytes = 0) {
        m_commands = std::make_unique<ShellCommands>();
        UpdaterOptions options;
        options.download.extraAuthorities = test::TestServer::certificate();
        if (maxBytes > 0)
            options.download.maxInstallerBytes = maxBytes;
        if (waitLimitMs > 0)
            options.download.waitLimitMs = waitLimitMs;
        if (connectLimitMs > 0)
            options.download.connectTimeoutMs = connectLimitMs;
        options.startProcess = [this](const QString& program, const QStringList& arguments) {
            m_started = QStringList{program} + arguments;
            return m_startFailure;
        };
        options.requestExit = [this] {
            ++m_exitRequests;
        };
        registerUpdaterCommands(*m_commands, options);
        connect(m_commands.get(), &ShellCommands::updateProgress, this,
                [this](qint64 received, qint64 total) {
                    m_progress.append({received, total});
                });
    }

    CommandResult invoke(const QString& name, const QJsonObject& args) {
        return waitFor(m_commands->invoke(name, args));
    }

    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_savedTmp;
    UpdatePaths m_paths;
    std::unique_ptr<ShellCommands> m_commands;
    QList<std::pair<qint64, qint64>> m_progress;
    QStringList m_started;
    QString m_startFailure;
    int m_exitRequests = 0;
};

QTEST_GUILESS_MAIN(TestUpdaterCommands)
#include "tst_updater_commands.moc"
