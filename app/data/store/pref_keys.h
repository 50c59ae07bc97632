#pragma once

// The stores' preference keys, with whose each is. A per-profile key is stored as "<key>.<profile id>",
// a per-source key as "<key>.<source id>". Every per-profile key belongs here: removing a profile walks
// this table. The names are a stored format: never rename one without a migration.

#include <QString>
#include <QStringView>

#include <array>

namespace velmora {

enum class KeyScope { Device, Profile, Source };

struct PrefKey
{
    QStringView name;
    KeyScope scope;

    [[nodiscard]] QString text() const { return name.toString(); }
    // The entry of one profile or source.
    [[nodiscard]] QString of(const QString &ownerId) const { return text() + QLatin1Char('.') + ownerId; }
};

namespace prefkeys {

inline constexpr PrefKey favorites{u"favorites", KeyScope::Profile};
inline constexpr PrefKey recents{u"recents", KeyScope::Profile};
// The favourites' and recents' changes not yet confirmed by the account server (see CloudOutbox), and the
// favourites as this device last knew the account's copy (see FavoritesNotifier).
inline constexpr PrefKey favoritesOutbox{u"favorites_outbox", KeyScope::Profile};
inline constexpr PrefKey recentsOutbox{u"recents_outbox", KeyScope::Profile};
inline constexpr PrefKey favoritesInCloud{u"favorites_cloud", KeyScope::Profile};
inline constexpr PrefKey playbackPositions{u"playback_positions", KeyScope::Profile};
// The changes of the sources, resume positions, line-up filters and subtitle settings not yet confirmed by
// the account server (see CloudOutbox).
inline constexpr PrefKey playbackPositionsOutbox{u"playback_positions_outbox", KeyScope::Profile};
inline constexpr PrefKey providersOutbox{u"providers_outbox", KeyScope::Device};
// The account's own sources as this device last knew them (see ProvidersNotifier).
inline constexpr PrefKey providersInCloud{u"providers_cloud", KeyScope::Device};
// Copies of a source folded into the one kept (see source_folds.h).
inline constexpr PrefKey providersFolded{u"providers_folded", KeyScope::Device};
inline constexpr PrefKey subtitlePrefsOutbox{u"subtitle_prefs_outbox", KeyScope::Device};
inline constexpr PrefKey channelPrefsOutbox{u"channel_prefs_outbox", KeyScope::Source};
// A source's line-up filters as this device last knew the account's copy (see ChannelPrefsNotifier).
inline constexpr PrefKey channelPrefsInCloud{u"channel_prefs_cloud", KeyScope::Source};
inline constexpr PrefKey downloads{u"downloads.v1", KeyScope::Profile};
inline constexpr PrefKey pin{u"pin", KeyScope::Profile};
// Wrong entries of a PIN in a row and the wait they earned: {"failures": n, "until": epoch ms}.
inline constexpr PrefKey pinAttempts{u"pin_attempts", KeyScope::Profile};
inline constexpr PrefKey continueWatchingHidden{u"continue_watching_hidden", KeyScope::Profile};

inline constexpr PrefKey pinHash{u"pin_hash", KeyScope::Device};
inline constexpr PrefKey pinHashAttempts{u"pin_hash_attempts", KeyScope::Device};
inline constexpr PrefKey profiles{u"profiles.v1", KeyScope::Device};
inline constexpr PrefKey currentProfile{u"profiles.current", KeyScope::Device};
inline constexpr PrefKey providers{u"providers", KeyScope::Device};
inline constexpr PrefKey channelTrackOverrides{u"channel_track_overrides.v1", KeyScope::Device};
inline constexpr PrefKey subsFontSize{u"subs_font_size", KeyScope::Device};
inline constexpr PrefKey subsBgOpacity{u"subs_bg_opacity", KeyScope::Device};
inline constexpr PrefKey subsTextColor{u"subs_text_color", KeyScope::Device};
inline constexpr PrefKey audioLang{u"pref_audio_lang", KeyScope::Device};
inline constexpr PrefKey subtitleLang{u"pref_subtitle_lang", KeyScope::Device};
inline constexpr PrefKey playbackSpeed{u"pref_playback_speed", KeyScope::Device};
inline constexpr PrefKey autoSkipIntro{u"pref_auto_skip_intro", KeyScope::Device};
inline constexpr PrefKey autoSkipCredits{u"pref_auto_skip_credits", KeyScope::Device};
inline constexpr PrefKey autoDownloadNext{u"pref_auto_download_next", KeyScope::Device};
inline constexpr PrefKey plexAccountEmail{u"plex_account_email", KeyScope::Device};
// Only read to move an older version's token into the credential store.
inline constexpr PrefKey plexAccountToken{u"plex_account_token", KeyScope::Device};
// Only read to move an older version's key into the credential store.
inline constexpr PrefKey openSubtitlesApiKey{u"opensubs_api_key", KeyScope::Device};
// The OpenSubtitles REST root (the service's "/api/v1"); empty until the user sets it.
inline constexpr PrefKey openSubtitlesBaseUrl{u"opensubs_base_url", KeyScope::Device};
inline constexpr PrefKey recordings{u"recordings.v1", KeyScope::Device};
// Where an unreadable "recordings.v1" is kept before the next write replaces it.
inline constexpr PrefKey recordingsUnreadable{u"recordings.v1.unreadable", KeyScope::Device};

// The onboarding screen's own: the last signed-in account's e-mail and name.
inline constexpr PrefKey authLastEmail{u"auth.last_email", KeyScope::Device};
inline constexpr PrefKey authLastName{u"auth.last_name", KeyScope::Device};

inline constexpr PrefKey channelPrefs{u"channel_prefs", KeyScope::Source};

// The AI features: three switches, a key only read to move it into the credential store, and the answer
// caches, each entry "<cache>.<hash of its cache text>".
inline constexpr PrefKey aiEnableImages{u"ai_enable_images", KeyScope::Device};
inline constexpr PrefKey aiEnableText{u"ai_enable_text", KeyScope::Device};
inline constexpr PrefKey aiEnableEmbeds{u"ai_enable_embeds", KeyScope::Device};
inline constexpr PrefKey openaiApiKey{u"openai_api_key", KeyScope::Device};
inline constexpr PrefKey aiSynopsisCache{u"ai.syn", KeyScope::Device};
inline constexpr PrefKey aiBlurbCache{u"ai.blurb", KeyScope::Device};
inline constexpr PrefKey aiEmbeddingCache{u"ai.emb", KeyScope::Device};
inline constexpr PrefKey aiPosterCache{u"ai.poster", KeyScope::Device};
inline constexpr PrefKey aiAvatarCache{u"ai.avatar", KeyScope::Device};

// Every TMDB answer, found or not, as one JSON object from cache key to result or miss.
inline constexpr PrefKey tmdbCache{u"tmdb.cache.v1", KeyScope::Device};

// The clock each Xtream panel keeps, as its account reply last stated it: one JSON object from source id
// to {"timezone", "offsetSeconds"}. Learnt on this device, never synchronised.
inline constexpr PrefKey panelClocks{u"panel_clocks.v1", KeyScope::Device};

}  // namespace prefkeys

inline constexpr std::array kPrefKeys{
    prefkeys::favorites,
    prefkeys::recents,
    prefkeys::favoritesOutbox,
    prefkeys::recentsOutbox,
    prefkeys::favoritesInCloud,
    prefkeys::playbackPositions,
    prefkeys::playbackPositionsOutbox,
    prefkeys::providersOutbox,
    prefkeys::providersInCloud,
    prefkeys::providersFolded,
    prefkeys::subtitlePrefsOutbox,
    prefkeys::channelPrefsOutbox,
    prefkeys::channelPrefsInCloud,
    prefkeys::downloads,
    prefkeys::pin,
    prefkeys::pinAttempts,
    prefkeys::continueWatchingHidden,
    prefkeys::pinHash,
    prefkeys::pinHashAttempts,
    prefkeys::profiles,
    prefkeys::currentProfile,
    prefkeys::providers,
    prefkeys::channelTrackOverrides,
    prefkeys::subsFontSize,
    prefkeys::subsBgOpacity,
    prefkeys::subsTextColor,
    prefkeys::audioLang,
    prefkeys::subtitleLang,
    prefkeys::playbackSpeed,
    prefkeys::autoSkipIntro,
    prefkeys::autoSkipCredits,
    prefkeys::autoDownloadNext,
    prefkeys::plexAccountEmail,
    prefkeys::plexAccountToken,
    prefkeys::openSubtitlesApiKey,
    prefkeys::openSubtitlesBaseUrl,
    prefkeys::recordings,
    prefkeys::recordingsUnreadable,
    prefkeys::authLastEmail,
    prefkeys::authLastName,
    prefkeys::channelPrefs,
    prefkeys::aiEnableImages,
    prefkeys::aiEnableText,
    prefkeys::aiEnableEmbeds,
    prefkeys::openaiApiKey,
    prefkeys::aiSynopsisCache,
    prefkeys::aiBlurbCache,
    prefkeys::aiEmbeddingCache,
    prefkeys::aiPosterCache,
    prefkeys::aiAvatarCache,
    prefkeys::tmdbCache,
    prefkeys::panelClocks,
};

}  // namespace velmora
