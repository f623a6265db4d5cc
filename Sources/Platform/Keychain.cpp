#include "Platform/Keychain.h"

#include <QMetaObject>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace tarnu {

struct Keychain::State {
    QString service;
    QString key;
    bool unavailable = false;
};

namespace {

using Status = CredentialStore::Status;

// Runs one keyring job to its end. The job is started on the next turn of the event loop, after
// the wait below is connected, so that a job that finishes at once is not missed. It is not
// auto-deleted: its results are read after the finished signal and the caller releases it.
QCoro::Task<> run(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

Keychain::Keychain(QString service, QString key)
    : m_state(std::make_shared<State>())
{
    m_state->service = std::move(service);
    m_state->key = std::move(key);
}

bool Keychain::isAvailable() const
{
    return !m_state->unavailable;
}

QCoro::Task<CredentialStore::ReadResult> Keychain::read()
{
    // The state, not `this`, is what the coroutine keeps: the store may go away while the keyring works.
    const std::shared_ptr<State> state = m_state;
    if (state->unavailable)
        co_return ReadResult {Status::Unavailable, {}};
    auto *job = new QKeychain::ReadPasswordJob(state->service);
    job->setKey(state->key);
    co_await run(job);
    ReadResult result;
    switch (job->error()) {
    case QKeychain::NoError:
        result = {Status::Ok, job->binaryData()};
        break;
    case QKeychain::EntryNotFound:
        result = {Status::NotFound, {}};
        break;
    default:
        state->unavailable = true;
        result = {Status::Unavailable, {}};
        break;
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<CredentialStore::Status> Keychain::write(QByteArray secret)
{
    const std::shared_ptr<State> state = m_state;
    if (state->unavailable)
        co_return Status::Unavailable;
    auto *job = new QKeychain::WritePasswordJob(state->service);
    job->setKey(state->key);
    job->setBinaryData(secret);
    co_await run(job);
    const bool ok = job->error() == QKeychain::NoError;
    if (!ok)
        state->unavailable = true;
    job->deleteLater();
    co_return ok ? Status::Ok : Status::Unavailable;
}

QCoro::Task<CredentialStore::Status> Keychain::remove()
{
    const std::shared_ptr<State> state = m_state;
    if (state->unavailable)
        co_return Status::Unavailable;
    auto *job = new QKeychain::DeletePasswordJob(state->service);
    job->setKey(state->key);
    co_await run(job);
    Status status = Status::Ok;
    switch (job->error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        break;
    default:
        state->unavailable = true;
        status = Status::Unavailable;
        break;
    }
    job->deleteLater();
    co_return status;
}

} // namespace tarnu
