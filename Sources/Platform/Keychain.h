// Where the authentication client keeps its credential: the desktop keyring (Secret Service or
// KWallet, through QtKeychain), behind a small interface that tests replace with an in-memory store.
#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnu {

class CredentialStore {
public:
    enum class Status {
        Ok,
        NotFound, // nothing stored under the key (or, with a locked keyring, nothing readable)
        Unavailable, // the store cannot be used this run; nothing was read, written or removed
    };
    struct ReadResult {
        Status status = Status::NotFound;
        QByteArray secret;
    };

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<ReadResult> read() = 0;
    virtual QCoro::Task<Status> write(QByteArray secret) = 0;
    // Removing what is not there is Ok.
    virtual QCoro::Task<Status> remove() = 0;
};

// The desktop keyring. Any keyring error makes it unavailable for the rest of the run: from then on
// every operation answers Unavailable without touching the keyring, so a stored credential is never
// overwritten or cleared because of an error. It never falls back to a plain file.
class Keychain final : public CredentialStore {
public:
    Keychain(QString service, QString key);

    QCoro::Task<ReadResult> read() override;
    QCoro::Task<Status> write(QByteArray secret) override;
    QCoro::Task<Status> remove() override;

    bool isAvailable() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tarnu
