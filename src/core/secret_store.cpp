#include "core/secret_store.h"

#include "core/async.h"

#include <qt6keychain/keychain.h>

#include <QPointer>

namespace hc {

SecretStore::SecretStore() : m_loadedNotifier(std::make_unique<Notifier>()) {}

SecretStore::~SecretStore() = default;

QCoro::Task<> SecretStore::load(QStringList, int) {
    co_return;
}

QCoro::Task<> SecretStore::loaded() {
    if (!m_loaded)
        co_await nextEmission(m_loadedNotifier.get(), &Notifier::fired);
}

QCoro::Task<SecretStore::ReadAnswer> SecretStore::fetchEntry(QString, int) {
    co_return ReadAnswer{}; // nothing here outlives the run
}

QCoro::Task<bool> SecretStore::storeEntry(QString, std::optional<QString>, int) {
    co_return false;
}

void SecretStore::setLoaded(bool loaded) {
    m_loaded = loaded;
    if (loaded)
        Q_EMIT m_loadedNotifier->fired();
}

std::optional<QString> SecretStore::get(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void SecretStore::set(const QString& key, const QString& value) {
    m_values.insert(key, value);
    writeThrough(key, value);
}

void SecretStore::remove(const QString& key) {
    m_values.remove(key);
    writeThrough(key, std::nullopt);
}

void SecretStore::writeThrough(const QString&, const std::optional<QString>&) {}

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)), m_lifetime(std::make_unique<QObject>()) {
    setLoaded(false);
}

KeychainSecretStore::~KeychainSecretStore() = default;

QCoro::Task<> KeychainSecretStore::load(QStringList keys, int timeoutMs) {
    m_available = true;
    setLoaded(false);
    const int generation = ++m_loadGeneration;
    const bool finished = co_await withTimeout(readAll(std::move(keys), generation), timeoutMs);
    if (!finished) {
        m_available = false;
        ++m_loadGeneration;
    }
    setLoaded(true);
}

QCoro::Task<> KeychainSecretStore::readAll(QStringList keys, int generation) {
    QPointer<QObject> alive(m_lifetime.get());
    for (const QString& key : keys) {
        const ReadAnswer answer = co_await readEntry(key);
        if (!alive || generation != m_loadGeneration)
            co_return;
        if (answer.outcome == ReadOutcome::Found)
            m_values.insert(key, answer.value);
        else if (answer.outcome == ReadOutcome::Failed)
            m_available = false;
    }
}

QCoro::Task<SecretStore::ReadAnswer> KeychainSecretStore::fetchEntry(QString key, int timeoutMs) {
    const std::optional<ReadAnswer> answer = co_await withTimeout(readEntry(key), timeoutMs);
    co_return answer.value_or(ReadAnswer{});
}

QCoro::Task<bool> KeychainSecretStore::storeEntry(QString key, std::optional<QString> value,
                                                  int timeoutMs) {
    auto written = std::make_shared<detail::Flight<bool>>();
    writeEntry(key, value, [written](bool done) {
        written->value = done;
        Q_EMIT written->notifier.fired();
    });
    co_await detail::waitSettled(written, timeoutMs);
    co_return written->value.value_or(false);
}

QCoro::Task<SecretStore::ReadAnswer> KeychainSecretStore::readEntry(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    job->setAutoDelete(true);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    job->start();
    co_await nextEmission(job, &QKeychain::Job::finished);
    if (!guard)
        co_return ReadAnswer{};
    if (job->error() == QKeychain::NoError)
        co_return ReadAnswer{ReadOutcome::Found, job->textData()};
    if (job->error() == QKeychain::EntryNotFound)
        co_return ReadAnswer{ReadOutcome::NotFound, {}};
    co_return ReadAnswer{};
}

void KeychainSecretStore::writeThrough(const QString& key, const std::optional<QString>& value) {
    if (!m_available)
        return;
    writeEntry(key, value, [this](bool written) {
        if (!written)
            writeFailed();
    });
}

void KeychainSecretStore::writeFailed() {
    if (!m_available)
        return;
    // What is in memory stays for this run; the next start asks for a sign-in.
    m_available = false;
    if (m_tellLost)
        m_tellLost();
}

void KeychainSecretStore::writeEntry(const QString& key, const std::optional<QString>& value,
                                     std::function<void(bool)> done) {
    QKeychain::Job* job = nullptr;
    if (value) {
        auto* write = new QKeychain::WritePasswordJob(m_service);
        write->setTextData(*value);
        job = write;
    } else {
        job = new QKeychain::DeletePasswordJob(m_service);
    }
    job->setKey(key);
    job->setAutoDelete(true);
    const bool removing = !value;
    QObject::connect(job, &QKeychain::Job::finished, m_lifetime.get(),
                     [done = std::move(done), removing](QKeychain::Job* finished) {
                         const QKeychain::Error error = finished->error();
                         done(error == QKeychain::NoError ||
                              (removing && error == QKeychain::EntryNotFound));
                     });
    job->start();
}

} // namespace hc
