#pragma once

// The favourite marks the user sets on media-server films and series: overrides of the servers' own flags
// by film or series id, shown at once and written to the server. In memory only: empty at every start, not
// stored, not synchronised, not per profile. The channel favourites are another store of the same names.

#include "data/sources/iptv_provider.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

namespace velmora::catalogue {

using FavoriteOverrides = QHash<QString, bool>;

// The override for id when there is one, else the server's flag.
[[nodiscard]] bool isFavorite(const FavoriteOverrides &overrides, const QString &id, bool serverFlag);

class FavoritesNotifier : public Notifier<FavoriteOverrides>
{
public:
    FavoriteOverrides build(Ref) { return {}; }

    // current: the state the screen shows. Publishes the opposite at once, asks the server and, when it
    // refuses, publishes current again. Only Emby and Jellyfin keep favourites: false for any other kind.
    QCoro::Task<bool> toggle(bool current, QString id, QString nativeId, IptvProviderPtr provider);

private:
    void publish(const QString &id, bool value);
};

extern const NotifierProvider<FavoritesNotifier> favoritesProvider;

}  // namespace velmora::catalogue

namespace velmora {
VELMORA_DECLARE_ELEMENTS(VALUE, catalogue::FavoriteOverrides);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, catalogue::FavoritesNotifier);
}  // namespace velmora
