#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace hc {

// Why a prescription operation gave no value. A user-facing failure carries a text written for the
// doctor and is shown unchanged; any other failure is replaced by a general text where it is shown.
struct Failure {
    enum class Kind { General, UserFacing, Timeout };
    Kind kind = Kind::General;
    QString message;

    static Failure general(QString message) { return {Kind::General, std::move(message)}; }
    static Failure userFacing(QString message) { return {Kind::UserFacing, std::move(message)}; }
    // The request layer's TimeoutError.
    static Failure timeout() { return {Kind::Timeout, QStringLiteral("timeout")}; }

    bool isUserFacing() const { return kind == Kind::UserFacing; }
    bool isTimeout() const { return kind == Kind::Timeout; }
    // The text to show: the message when it was written for the doctor, else the fallback.
    QString shownText(const QString& fallback) const { return isUserFacing() ? message : fallback; }
};

// A value, or the failure that took its place.
template <typename T> class Outcome {
public:
    Outcome() = default; // a failure without a text, so that waiting code can hold one
    static Outcome ok(T value) { return Outcome(std::move(value), {}); }
    static Outcome fail(Failure failure) { return Outcome(std::nullopt, std::move(failure)); }

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const Failure& failure() const { return m_failure; }

private:
    Outcome(std::optional<T> value, Failure failure)
        : m_value(std::move(value)), m_failure(std::move(failure)) {}

    std::optional<T> m_value;
    Failure m_failure;
};

} // namespace hc
