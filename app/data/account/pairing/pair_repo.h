#pragma once

// Signing a new device in from one that is signed in ("/api/velmora/pair/"): the new device starts a
// pairing and polls with its key until the other device approves the code with its own token; the
// approval hands the new device an account token. Statuses below 500 are answers; 500 and above, and no
// answer, fail every operation.

#include "platform/net/http_client.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

struct PairStart
{
    static constexpr int kDefaultExpiresInSec = 600;

    QString code;
    QString pollKey;
    int expiresInSec = kDefaultExpiresInSec;
};

struct PairPoll
{
    static inline const QString kPending = QStringLiteral("pending");
    static inline const QString kApproved = QStringLiteral("approved");
    static inline const QString kExpired = QStringLiteral("expired");

    QString status;                 // another text passes through as sent
    std::optional<QString> token;   // once approved
};

struct PairInfo
{
    QString device;   // the label of the device that asked to pair
};

class PairRepo
{
public:
    // One trailing "/" of the server URL is ignored.
    explicit PairRepo(QString baseUrl);

    // Fails with "Pairing server returned <status>" unless the server answers 200.
    [[nodiscard]] QCoro::Task<PairStart> start() const;
    // A code the server no longer knows (404, 410) is expired; a body that is no object reads as empty.
    [[nodiscard]] QCoro::Task<PairPoll> poll(QString code, QString pollKey) const;
    // None unless the server answers 200.
    [[nodiscard]] QCoro::Task<std::optional<PairInfo>> info(QString code) const;
    // token is the approving device's. Fails with the server's "error" text, else "Approve failed (<status>)".
    [[nodiscard]] QCoro::Task<> approve(QString code, QString token) const;

private:
    // Fails with "No account server is set." while the address is empty.
    void requireServer() const;

    HttpClient m_http;
};

extern const FutureProvider<std::shared_ptr<PairRepo>> pairRepoProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<PairRepo>);

}  // namespace velmora
