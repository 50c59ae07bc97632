#pragma once

// The live home's layout choice, its "More" menu and its bottom navigation, as data.

#include <QList>
#include <QString>

namespace velmora {

inline constexpr int kWideLayoutMinWidth = 900;

[[nodiscard]] inline bool isWideLayout(int width)
{
    return width >= kWideLayoutMinWidth;
}

struct MenuEntry
{
    QString value;
    QString title;
};

struct HomeMenuContext
{
    bool wide = true;
    bool library = false;
    bool hasProvider = false;
};

[[nodiscard]] QList<MenuEntry> moreMenuEntries(const HomeMenuContext &context);
// The bottom navigation's entries by value: "live", ["movies", "series",] "search", "more".
[[nodiscard]] QList<MenuEntry> bottomNavEntries(bool library);

}  // namespace velmora
