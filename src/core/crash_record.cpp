#include "core/crash_record.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include <atomic>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// dbghelp.h needs the declarations of windows.h first.
#include <dbghelp.h>
#else
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace hc::crashRecord {

namespace {

std::atomic<bool> armed{false};

#ifdef _WIN32

// Filled before a crash can happen: the filter itself allocates nothing.
wchar_t dumpFolder[MAX_PATH] = {};
wchar_t logPath[MAX_PATH] = {};
std::atomic<bool> logPathReady{false};

void appendLine(const char* text, DWORD length) {
    if (!logPathReady.load())
        return;
    const HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, length, &written, nullptr);
    CloseHandle(file);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    wchar_t dumpPath[MAX_PATH + 64] = {};
    SYSTEMTIME now;
    GetLocalTime(&now);
    swprintf(dumpPath, MAX_PATH + 64, L"%ls\\crash-%04u%02u%02u-%02u%02u%02u-%lu.dmp", dumpFolder,
             unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay), unsigned(now.wHour),
             unsigned(now.wMinute), unsigned(now.wSecond), GetCurrentProcessId());
    const HANDLE dump = CreateFileW(dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (dump != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION info{};
        info.ThreadId = GetCurrentThreadId();
        info.ExceptionPointers = exception;
        info.ClientPointers = FALSE;
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump, MiniDumpNormal, &info,
                          nullptr, nullptr);
        CloseHandle(dump);
    }
    char line[160] = {};
    const int length = snprintf(
        line, sizeof line,
        "%04u-%02u-%02uT%02u:%02u:%02u crash unhandled exception 0x%08lx, minidump written\n",
        unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay), unsigned(now.wHour),
        unsigned(now.wMinute), unsigned(now.wSecond),
        exception && exception->ExceptionRecord
            ? static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode)
            : 0UL);
    if (length > 0)
        appendLine(line, DWORD(length));
    return EXCEPTION_CONTINUE_SEARCH;
}

void copyPath(const QString& from, wchar_t (&to)[MAX_PATH]) {
    const QString native = QDir::toNativeSeparators(from);
    const qsizetype n = std::min<qsizetype>(native.size(), MAX_PATH - 1);
    for (qsizetype i = 0; i < n; ++i)
        to[i] = wchar_t(native.at(i).unicode());
    to[n] = L'\0';
}

#else

std::atomic<int> logFd{-1};
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Decimal digits of `value` at the end of `buffer`; returns where they begin.
char* digitsOf(unsigned long long value, char* end) {
    do {
        *--end = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t done = ::write(fd, text, length);
        if (done <= 0)
            return;
        text += done;
        length -= size_t(done);
    }
}

void onFatalSignal(int signal) {
    const int fd = logFd.load();
    if (fd >= 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char number[24];
        char* const numberEnd = number + sizeof number;
        // "unix:<seconds> crash fatal signal <n>": the time first and the kind second, as on
        // every other line.
        static const char head[] = "unix:";
        static const char middle[] = " crash fatal signal ";
        static const char tail[] = "\n";
        writeAll(fd, head, sizeof head - 1);
        const char* digits = digitsOf(static_cast<unsigned long long>(now.tv_sec), numberEnd);
        writeAll(fd, digits, size_t(numberEnd - digits));
        writeAll(fd, middle, sizeof middle - 1);
        digits = digitsOf(unsigned(signal), numberEnd);
        writeAll(fd, digits, size_t(numberEnd - digits));
        writeAll(fd, tail, sizeof tail - 1);
    }
    // The usual course: the default action ends the process (and writes a core where enabled).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

#endif

} // namespace

void arm(const QString& folder) {
#ifdef _WIN32
    copyPath(folder, dumpFolder);
    SetUnhandledExceptionFilter(onUnhandledException);
#else
    Q_UNUSED(folder);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : fatalSignals)
        sigaction(signal, &action, nullptr);
#endif
    armed.store(true);
}

void pointAt(const QString& logFile) {
    if (!armed.load())
        return;
#ifdef _WIN32
    logPathReady.store(false);
    copyPath(logFile, logPath);
    logPathReady.store(true);
#else
    const int fd = ::open(QFile::encodeName(logFile).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const int previous = logFd.exchange(fd);
    if (previous >= 0)
        ::close(previous);
#endif
}

} // namespace hc::crashRecord
