#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

struct BuildSettings;

// What the command line asks for instead of starting the workstation: a text to print (on
// standard output when `exitCode` is 0, on standard error otherwise) and the exit code.
struct CommandLineAnswer {
    QString text;
    int exitCode = 0;
};

// -h/--help or -v/--version anywhere on the line. Read from the raw arguments before the
// application object exists, so that neither needs a display nor reaches a running workstation.
std::optional<CommandLineAnswer> informationRequest(const QStringList& arguments,
                                                    const BuildSettings& settings);

// The arguments left once the application object has taken the window system's own options
// (-platform, -style, …): the workstation takes no others, so any is refused.
std::optional<CommandLineAnswer> refusedArguments(const QStringList& arguments);

// "hechuan-doctor 8.1.23 (833)", with ", demo" inside the brackets for a demo build.
QString versionLine(const BuildSettings& settings);

} // namespace hc
