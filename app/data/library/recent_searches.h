#pragma once

// The recent searches of one source and profile: "search.recents.<providerId>.<profileId>", a JSON array of
// texts, newest first, at most 10, no two equal ignoring case. Stored: the key and the shape are a format.

#include "platform/store/pref_store.h"

#include <QString>
#include <QStringList>

namespace velmora {

class RecentSearches
{
public:
    static constexpr qsizetype kLimit = 10;

    [[nodiscard]] static QString key(const QString &providerId, const QString &profileId);
    // Missing, empty, unreadable or not a list: none. Entries that are not texts are left out.
    [[nodiscard]] static QStringList load(const PrefStore &prefs, const QString &providerId, const QString &profileId);
    // The trimmed text first, then the stored entries that differ from it ignoring case, cut to kLimit; written
    // back and returned. A blank text writes nothing and returns load().
    static QStringList add(PrefStore &prefs, const QString &providerId, const QString &profileId, const QString &text);
    static void clear(PrefStore &prefs, const QString &providerId, const QString &profileId);
};

}  // namespace velmora
