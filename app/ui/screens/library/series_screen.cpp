/*
 * Supplies the parts of the shared library page that differ for series: its texts, how a series is
 * looked up, and how a continue-watching item leads to a series and a resume key. The page class
 * here only starts the build; what it shows is filled in by its refresh methods.
 */
#include "ui/screens/library/series_screen.h"

#include "ui/screens/library/library_page_kinds.h"

namespace velmora {

LibraryPageTexts LibraryPageKind<SeriesItem>::texts()
{
    return {.objectName = QStringLiteral("seriesScreen"),
            .frame = {.title = QStringLiteral("Series"),
                      .emptyMessage = QStringLiteral("Add an Emby, Jellyfin or Plex provider to see series here."),
                      .loadingWhat = QStringLiteral("series")},
            .allHeading = QStringLiteral("All series"),
            .noneMatch = QStringLiteral("No series match.")};
}

TmdbQuery LibraryPageKind<SeriesItem>::posterQuery(const SeriesItem &series)
{
    TmdbQuery query{.title = series.title, .year = {}, .kind = TmdbKind::tv};
    // A year text such as "2010-2015" is looked up by its first year.
    if (series.year && series.year->size() >= 4)
        query.year = series.year->left(4);
    return query;
}

std::optional<SeriesEntry> LibraryPageKind<SeriesItem>::continueTitle(const ContinueItem &item)
{
    if (!item.series)
        return std::nullopt;
    return SeriesEntry{*item.series, item.provider};
}

std::optional<QString> LibraryPageKind<SeriesItem>::resumeKey(const ContinueItem &item)
{
    // The player keeps an episode's resume position under the episode's own key, not the series'.
    if (!item.episode || !item.provider)
        return std::nullopt;
    return catalogue_ids::episode(item.provider->id, item.episode->nativeId);
}

SeriesScreen::SeriesScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : LibraryPage(container, parent, images)
{
    // Runs once the base constructor is done, so virtual calls made while building resolve in
    // SeriesScreen; from the base constructor they would not.
    build();
}

}  // namespace velmora
