/*
 * Builds the entries of the "More" menu and the bottom bar as value and title pairs, in display
 * order, from a few flags about layout and sources; the value identifies the choice and the title
 * is the text shown.
 */
#include "ui/screens/live/home_menu.h"

namespace velmora {

QList<MenuEntry> moreMenuEntries(const HomeMenuContext &c)
{
    const bool narrow = !c.wide;
    QList<MenuEntry> entries;
    const auto add = [&entries](bool shown, const char *value, const char *title) {
        if (shown)
            entries.append({QString::fromLatin1(value), QString::fromUtf8(title)});
    };
    // Entries bound to narrow are left out of the wide layout, while "Continue watching" depends
    // on the library alone. A wide context without a library gets just the six unconditional
    // entries, "Tonight" first.
    add(narrow && c.library, "movies", "Movies");
    add(narrow && c.library, "series", "Series");
    add(c.library, "continue", "Continue watching");
    add(narrow && c.hasProvider, "epg", "EPG grid");
    add(true, "tonight", "Tonight");
    add(narrow && c.hasProvider, "tidy", "Tidy up channels");
    add(true, "add", "Add provider");
    add(true, "manage", "Manage providers");
    add(true, "recordings", "Recordings");
    add(true, "downloads", "Downloads");
    add(true, "settings", "Settings");
    return entries;
}

QList<MenuEntry> bottomNavEntries(bool library)
{
    QList<MenuEntry> entries{{QStringLiteral("live"), QStringLiteral("Live")}};
    if (library)
        entries << MenuEntry{QStringLiteral("movies"), QStringLiteral("Movies")}
                << MenuEntry{QStringLiteral("series"), QStringLiteral("Series")};
    entries << MenuEntry{QStringLiteral("search"), QStringLiteral("Search")}
            << MenuEntry{QStringLiteral("more"), QStringLiteral("More")};
    return entries;
}

}  // namespace velmora
