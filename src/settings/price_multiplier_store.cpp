#include "settings/price_multiplier_store.h"

#include "core/auth/auth_service.h"
#include "core/auth/auth_store.h"
#include "settings/price_multiplier.h"

#include <QPointer>

namespace hc {

PriceMultiplierStore::PriceMultiplierStore(AuthService& service, AuthStore& auth, int saveDelayMs,
                                           QObject* parent)
    : QObject(parent), m_service(service) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(saveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &PriceMultiplierStore::flush);
    // A change waiting when the doctor signs out (or another signs in) belongs to nobody now.
    auth.onAccountChange(this, [store = QPointer<PriceMultiplierStore>(this)] {
        if (store)
            store->forget();
    });
}

QCoro::Task<double> PriceMultiplierStore::load() {
    QPointer<PriceMultiplierStore> self(this);
    flush();
    while (self && m_savesRunning > 0)
        co_await nextEmission(&m_saveEnded, &Notifier::fired);
    const double read = priceMultiplier::normalize(co_await m_service.getPriceMultiplier());
    if (self && !m_pending)
        setValue(read);
    co_return read;
}

void PriceMultiplierStore::change(double value) {
    setValue(priceMultiplier::normalize(value));
    m_pending = m_value;
    m_timer.start();
}

void PriceMultiplierStore::flush() {
    m_timer.stop();
    if (!m_pending)
        return;
    const double value = *std::exchange(m_pending, std::nullopt);
    (void)save(value); // runs on by itself; the store lives for the whole run
}

QCoro::Task<bool> PriceMultiplierStore::save(double value) {
    m_timer.stop();
    m_pending.reset();
    setValue(priceMultiplier::normalize(value));
    ++m_savesRunning;
    QPointer<PriceMultiplierStore> self(this);
    const MessageResult result = co_await m_service.updatePriceMultiplier(m_value);
    if (self) {
        --m_savesRunning;
        Q_EMIT m_saveEnded.fired();
    }
    co_return result.success;
}

void PriceMultiplierStore::setValue(double value) {
    if (qFuzzyCompare(m_value, value))
        return;
    m_value = value;
    Q_EMIT valueChanged(m_value);
}

void PriceMultiplierStore::forget() {
    m_timer.stop();
    m_pending.reset();
    setValue(1.0);
}

} // namespace hc
