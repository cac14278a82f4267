#include "core/secret_store.h"

#include "core/async.h"

#include <qt6keychain/keychain.h>

#include <QPointer>

namespace hc {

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

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<> KeychainSecretStore::load(QStringList keys, int timeoutMs) {
    m_available = true;
    const bool finished = co_await withTimeout(readAll(std::move(keys)), timeoutMs);
    if (!finished)
        m_available = false;
}

QCoro::Task<> KeychainSecretStore::readAll(QStringList keys) {
    for (const QString& key : keys) {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        job->setAutoDelete(true);
        QPointer<QKeychain::ReadPasswordJob> guard(job);
        job->start();
        co_await nextEmission(job, &QKeychain::Job::finished);
        if (!guard)
            co_return;
        if (job->error() == QKeychain::NoError)
            m_values.insert(key, job->textData());
        else if (job->error() != QKeychain::EntryNotFound)
            m_available = false;
    }
}

void KeychainSecretStore::writeThrough(const QString& key, const std::optional<QString>& value) {
    if (!m_available)
        return;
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
    job->start();
}

} // namespace hc
