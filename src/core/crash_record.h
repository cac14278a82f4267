#pragma once

#include <QString>

namespace hc::crashRecord {

// Arms the crash record for the rest of the process: on a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) a line naming the signal and the time is appended to the log file last pointed
// at, with async-signal-safe calls only, and the signal then takes its usual course. On Windows an
// unhandled exception writes a minidump into `folder` and the same line.
void arm(const QString& folder);

// The file that a crash appends its line to; the log points it at each day's file. Nothing
// happens before `arm`.
void pointAt(const QString& logFile);

} // namespace hc::crashRecord
