#include "platform/store/keychain_credential_store.h"

#include "platform/errors.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace velmora {

namespace {

// Starts the job and waits for it. The job deletes itself later (auto-delete), so its results can be
// read after the wait; it may also finish inside start(), hence the flag.
QCoro::Task<> run(QKeychain::Job *job)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void unavailable(const QKeychain::Job &job)
{
    throw Exception(QStringLiteral("Credential store unavailable: %1 (%2)")
                        .arg(job.errorString())
                        .arg(int(job.error())));
}

// Free coroutines: they hold copies of everything they use, never the store.
QCoro::Task<std::optional<QString>> readKey(QString service, QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    co_await run(job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        unavailable(*job);
    co_return job->textData();
}

QCoro::Task<> writeKey(QString service, QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    co_await run(job);
    if (job->error() != QKeychain::NoError)
        unavailable(*job);
}

QCoro::Task<> removeKey(QString service, QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    co_await run(job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        unavailable(*job);
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(const QString &key)
{
    return readKey(m_service, key);
}

QCoro::Task<> KeychainCredentialStore::write(const QString &key, const QString &value)
{
    return writeKey(m_service, key, value);
}

QCoro::Task<> KeychainCredentialStore::remove(const QString &key)
{
    return removeKey(m_service, key);
}

}  // namespace velmora
