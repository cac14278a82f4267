#include "shell/command_line.h"

#include "core/build_settings.h"

#include <QCommandLineParser>

namespace hc {

namespace {

const QString programName = QStringLiteral("hechuan-doctor");

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("显示本帮助并退出。")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("显示版本并退出。")};
};

void describe(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(
        QStringLiteral("禾川云方 医生工作站。不带选项时启动工作站；已在运行时显示已打开的窗口。\n"
                       "也接受 Qt 的窗口系统选项，例如 -platform 与 -style。"));
    // "-reverse" is one Qt option, not the letters r, e, v, …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.help);
    parser.addOption(options.version);
}

QString helpText(const QCommandLineParser& parser) {
    // Read before the application object exists, the parser cannot name the program itself.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), programName);
}

} // namespace

QString versionLine(const BuildSettings& settings) {
    return programName + u' ' + settings.appVersion + QStringLiteral(" (") +
           QString::number(settings.appVersionCode) +
           (settings.demoMode ? QStringLiteral(", demo)") : QStringLiteral(")"));
}

std::optional<CommandLineAnswer> informationRequest(const QStringList& arguments,
                                                    const BuildSettings& settings) {
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    // Other options are left for the application object and checked once it has taken its own.
    (void)parser.parse(arguments);
    if (parser.isSet(options.help))
        return CommandLineAnswer{helpText(parser), 0};
    if (parser.isSet(options.version))
        return CommandLineAnswer{versionLine(settings) + u'\n', 0};
    return std::nullopt;
}

std::optional<CommandLineAnswer> refusedArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    QString problem;
    if (!parser.parse(arguments))
        problem = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("多余的参数：") + parser.positionalArguments().join(u' ');
    if (problem.isEmpty())
        return std::nullopt;
    return CommandLineAnswer{programName + QStringLiteral(": ") + problem + u'\n' +
                                 QStringLiteral("用法见 ") + programName +
                                 QStringLiteral(" --help\n"),
                             1};
}

} // namespace hc
