#pragma once

// The films library on "/movies": the library page over films, with the films' own rails besides the shared
// ones: the Plex watchlist before "Favorites", recommendations and collections after it. Every film opens
// its detail page; a collection opens its page.

#include "ui/screens/library/library_page.h"

#include <memory>

namespace velmora {

class MoviesScreen : public LibraryPage<VodItem>
{
    Q_OBJECT
public:
    // images: where pictures come from; none: the application's image loader.
    explicit MoviesScreen(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~MoviesScreen() override;

private:
    struct FilmLists;

    void addRailsBeforeFavorites() override;
    void addRailsAfterFavorites() override;
    void watchOwnProviders() override;
    void refreshOwnRails() override;

    void openCollection(int row);
    [[nodiscard]] IptvProviderPtr sourceById(const QString &id) const;

    std::unique_ptr<FilmLists> m_filmLists;
    PosterRail *m_watchlist = nullptr;
    PosterRail *m_recommended = nullptr;
    PosterRail *m_collections = nullptr;
};

}  // namespace velmora
