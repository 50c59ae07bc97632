#pragma once

// The watching events the player recorded ("scrobbles") as the history page lists them: the newest 200 of
// the signed-in user for the current profile. The built-in profile also owns the events written before
// profiles existed, whose profile is empty.

#include "data/account/sync/sync_repo.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace velmora {

inline constexpr int kHistoryLimit = 200;

// The record filter of one user's and profile's events; both ids become literals.
[[nodiscard]] QString historyFilter(const QString &userId, const QString &profileId);

// Signed out: none, and nothing is asked. Any failure of the request also gives none.
[[nodiscard]] QCoro::Task<QList<QJsonObject>> loadWatchHistory(std::shared_ptr<SyncRepo> sync, QString profileId);

VELMORA_DECLARE_ELEMENTS(FUTURE, QList<QJsonObject>);

}  // namespace velmora
