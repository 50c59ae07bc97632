#pragma once

// The picture of a poster tile: its own poster URL; without one, what the TMDB look-up finds; while the
// look-up runs, nothing (the placeholder); after it found no poster, a generated one when the user's AI
// settings allow it. Only painted tiles ask, so a grid of thousands looks up only what is on screen; the
// look-ups and generations are kept by their providers, so scrolling back asks nothing again.

#include "data/tmdb/tmdb_records.h"
#include "platform/state/state.h"
#include "ui/models/image_source.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <memory>

namespace velmora {

class TmdbPoster : public QObject, public PosterSource
{
    Q_OBJECT
public:
    // images must outlive this; it is the same source the page's other images come from.
    TmdbPoster(ProviderContainer &container, ImageSource *images, QObject *parent = nullptr);
    ~TmdbPoster() override;

    [[nodiscard]] std::optional<QImage> poster(const Tile &tile, QSize size, std::function<void()> ready) override;

    // How many look-ups have been started (benchmarks and tests).
    [[nodiscard]] int lookupCount() const { return int(m_lookups.size()); }

private:
    struct Lookup;

    [[nodiscard]] Lookup &lookupOf(const TmdbQuery &query);
    [[nodiscard]] std::optional<QImage> generated(const TmdbQuery &query, QSize size, std::function<void()> ready);

    ProviderContainer &m_container;
    ImageSource *m_images;
    QHash<TmdbQuery, std::shared_ptr<Lookup>> m_lookups;
    QHash<QString, QImage> m_files;  // generated posters by path and size
    std::unique_ptr<ProviderSubscription> m_ai;
};

}  // namespace velmora
