#pragma once

#include "data/line_up.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Classification of live channels by the name of their group (Xtream category or M3U "group-title").

struct Category
{
    QString id;
    QString label;
};

struct Lang
{
    QString code;
    QString name;
};

struct CategoryCount
{
    Category category;
    int count = 0;
};

struct LanguageCount
{
    int count = 0;
    Lang lang;
};

// What else is known of a title besides its name; each part is looked at only when given.
struct AdultContentHints
{
    std::optional<QString> rating = std::nullopt;
    std::optional<QString> group = std::nullopt;
    std::optional<QStringList> genres = std::nullopt;
};

// The 12 categories and 35 languages, in their fixed order.
[[nodiscard]] const QList<Category> &allCategories();
[[nodiscard]] const QList<Lang> &allLanguages();

[[nodiscard]] QString detectCategoryForGroup(const QString &group);
// Language codes in the order they were found; never empty ("other" when nothing was found).
[[nodiscard]] QStringList detectLanguagesForGroup(const QString &group);

// The same on a channel's id and group (empty text without one), for callers that hold no Channel.
[[nodiscard]] bool channelMatches(const QString &channelId, const QString &group, const QSet<QString> &categories,
                                  const QSet<QString> &hiddenChannelIds, const QSet<QString> &hiddenGroups,
                                  const QSet<QString> &languages);
[[nodiscard]] bool channelMatches(const Channel &channel, const QSet<QString> &categories,
                                  const QSet<QString> &hiddenChannelIds, const QSet<QString> &hiddenGroups,
                                  const QSet<QString> &languages);

// Categories with at least one channel, in the fixed category order.
[[nodiscard]] QList<CategoryCount> summarizeCategories(const LineUp &channels);
// Languages by count, highest first; equal counts in the order the languages were first met.
[[nodiscard]] QList<LanguageCount> summarizeLanguages(const LineUp &channels);

[[nodiscard]] bool isAdultContent(const QString &title, const AdultContentHints &hints = {});

}  // namespace velmora
