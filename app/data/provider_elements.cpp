// The element code of every state type the data layer's providers hold, compiled here once (see
// platform/state/instantiate.h). A type shared by two providers appears once.

#include "data/account/auth/auth_notifier.h"
#include "data/ai/ai_repo.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/account/sync/sync_repo.h"
#include "data/broker/connection_broker.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/collections_provider.h"
#include "data/catalogue/item_extras.h"
#include "data/catalogue/provider_health.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/guide/epg_auto_refresh.h"
#include "data/guide/epg_index_provider.h"
#include "data/guide/tonight_provider.h"
#include "data/live/channel_loader.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/live/visible_channels.h"
#include "data/playback/playback_notifier.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/mini_player_notifier.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "data/servers/plex_account_notifier.h"
#include "data/recordings/recordings_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/provider_store.h"
#include "data/sources/providers_notifier.h"
#include "data/tmdb/tmdb_repo.h"
#include "platform/state/instantiate.h"

namespace velmora {

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::chrono::milliseconds);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, GuideDownloadLimits);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::monostate);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, AccountServerSettings);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, AiServiceConfig);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, TmdbServiceConfig);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<TmdbRepo>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, Profile);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, PinUnlockNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, CurrentProfileIdNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, MiniPlayerNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, ProviderHealth);

VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, PinUnlockNotifier);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, CurrentProfileIdNotifier);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, MiniPlayerNotifier);

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<SyncRepo>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ConnectionBroker>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ProviderStore>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<PinController>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ProfilePinController>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<Channel>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, EpgIndex);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<TonightItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ProfilesNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ServerUrlNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, AuthNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SubtitlePrefsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, PlaybackNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ProvidersNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ChannelPrefsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, FavoritesNotifier::State);  // also RecentsNotifier's
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ChannelTrackOverridesNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, PlexAccountNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, RecordingsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<VodItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<SeriesItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SeriesDetail);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<CollectionEntry>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<ExtraItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, AiSettingsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<AiRepo>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::optional<TmdbResult>);

VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ProfilesNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ServerUrlNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, AuthNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, PlexAccountNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, SubtitlePrefsNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, PlaybackNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ProvidersNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ChannelPrefsNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, RecentsNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, FavoritesNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ChannelTrackOverridesNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, RecordingsNotifier);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, AiSettingsNotifier);

}  // namespace velmora
