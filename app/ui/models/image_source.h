#pragma once

// Where the list delegates get logos and posters from. The delegates ask only while painting, so only
// visible rows and tiles ask; a source may drop interest in what was not asked for again (scrolled away).
// This is the one place the image loader plugs in; without a source a delegate paints its placeholder.

#include <QImage>
#include <QSize>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmora {

class ImageSource
{
public:
    virtual ~ImageSource() = default;
    // The image when it is at hand; otherwise starts getting it (once per url and size) and calls ready
    // when it arrives or failed, and the caller repaints.
    [[nodiscard]] virtual std::optional<QImage> image(const QUrl &url, QSize size, std::function<void()> ready) = 0;
    // How far an image that just arrived has faded in, 0..1; 1 when the source does not fade.
    [[nodiscard]] virtual qreal fadeIn(const QUrl &url, QSize size) { (void)url; (void)size; return 1.0; }
};

struct Tile;

// Where poster tiles get their picture: the tile's own image, or what its look-up finds when it has none.
// Asked only while painting, so only painted tiles look anything up.
class PosterSource
{
public:
    virtual ~PosterSource() = default;
    // The picture when it is at hand; otherwise starts getting it and calls ready when that may have changed.
    [[nodiscard]] virtual std::optional<QImage> poster(const Tile &tile, QSize size, std::function<void()> ready) = 0;
};

}  // namespace velmora
