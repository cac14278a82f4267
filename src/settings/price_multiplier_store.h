#pragma once

#include "core/async.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <optional>

namespace hc {

class AuthService;
class AuthStore;

// The doctor's price multiplier for the whole run. The settings page changes it with a slider:
// a change is saved once the slider has rested, or at once when the page goes away. The store,
// not the page, holds the waiting change, so leaving the page never loses it.
class PriceMultiplierStore : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSaveDelayMs = 350;

    PriceMultiplierStore(AuthService& service, AuthStore& auth,
                         int saveDelayMs = defaultSaveDelayMs, QObject* parent = nullptr);

    // The last value read or chosen; 1 (off) until the first reading.
    double value() const { return m_value; }
    bool hasPendingChange() const { return m_pending.has_value(); }
    int saveDelayMs() const { return m_timer.interval(); }

    // The service's value (1 when it cannot be read). Saves still under way finish first, so
    // the reading includes them.
    QCoro::Task<double> load();
    // A change from the slider: the value holds at once and is saved after the delay, counted
    // from the last change.
    void change(double value);
    // Saves a waiting change now; nothing when none waits.
    void flush();
    // Saves this value now, dropping any waiting change. The service's answer is not shown.
    QCoro::Task<bool> save(double value);

Q_SIGNALS:
    void valueChanged(double value);

private:
    void setValue(double value);
    void forget();

    AuthService& m_service;
    QTimer m_timer;
    double m_value = 1.0;
    std::optional<double> m_pending;
    int m_savesRunning = 0;
    Notifier m_saveEnded;
};

} // namespace hc
