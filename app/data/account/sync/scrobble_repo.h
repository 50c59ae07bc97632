#pragma once

// Writes what is watched as "scrobbles" records of the signed-in account, for every profile; nothing is
// kept locally, retried or queued, so an event that cannot be written is lost.

#include "data/account/sync/sync_repo.h"
#include "platform/state/instantiate.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

inline const QString kScrobblesCollection = QStringLiteral("scrobbles");

class ScrobbleRepo
{
public:
    ScrobbleRepo(std::shared_ptr<SyncRepo> sync, QString profileId);

    // One record while signed in, else nothing. Never fails.
    [[nodiscard]] QCoro::Task<> log(QString action, QString channelId, qint64 durationMs, qint64 positionMs,
                                    std::optional<QString> title);

    [[nodiscard]] const QString &profileId() const { return m_profileId; }
    // The same account's writer for the events of another profile (the one that watched).
    [[nodiscard]] std::shared_ptr<ScrobbleRepo> forProfile(QString profileId) const
    {
        return std::make_shared<ScrobbleRepo>(m_sync, std::move(profileId));
    }

private:
    std::shared_ptr<SyncRepo> m_sync;
    QString m_profileId;
};

// Rebuilt after a sign-in, a sign-out, a server change and a profile switch.
extern const FutureProvider<std::shared_ptr<ScrobbleRepo>> scrobbleRepoProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<ScrobbleRepo>);

}  // namespace velmora
