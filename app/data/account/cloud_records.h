#pragma once

// The records of the cloud copy as the account server keeps them, and their readings back into the
// application's own records. Every collection is scoped to its owner by the server.

#include "data/sources/iptv_provider.h"
#include "data/playback/playback_position.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmora::cloud {

inline const QString kProviders = QStringLiteral("providers");
inline const QString kSharedProviders = QStringLiteral("shared_live_providers");
inline const QString kFavorites = QStringLiteral("favorites");
inline const QString kRecents = QStringLiteral("recents");
inline const QString kPlaybackPositions = QStringLiteral("playback_positions");
inline const QString kChannelPrefs = QStringLiteral("channel_prefs");
inline const QString kSubtitlePrefs = QStringLiteral("subtitle_prefs");

inline const QString kSharedIdPrefix = QStringLiteral("shared_");

// Only own Xtream and M3U sources have a cloud record.
[[nodiscard]] bool travelsToCloud(const IptvProvider &provider);
// The "providers" record of a source; absent texts are sent as "".
[[nodiscard]] QJsonObject providerRecord(const IptvProvider &provider, const QString &owner);
[[nodiscard]] IptvProvider providerFromRecord(const QJsonObject &record);
// None for a record that is not enabled.
[[nodiscard]] std::optional<IptvProvider> sharedProviderFromRecord(const QJsonObject &record);

[[nodiscard]] QJsonObject playbackRecord(const QString &key, const PlaybackPosition &position, const QString &owner);
[[nodiscard]] PlaybackPosition playbackFromRecord(const QJsonObject &record);

// A "data" field: a JSON object, or text holding one. None for anything else.
[[nodiscard]] std::optional<QJsonObject> dataObject(const QJsonValue &data);

}  // namespace velmora::cloud
