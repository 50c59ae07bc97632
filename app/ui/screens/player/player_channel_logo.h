#pragma once

// A channel's logo over the player's picture, in a square box of the given side: the image once it has
// loaded, a television glyph in its place without a logo, without a loader and when the logo fails.

#include "data/channel.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace velmora {

class ImageLoader;
class ImageView;

class PlayerChannelLogo : public QWidget
{
    Q_OBJECT
public:
    PlayerChannelLogo(const Channel &channel, std::shared_ptr<ImageLoader> images, int side, QWidget *parent = nullptr);

    [[nodiscard]] QUrl source() const;
    [[nodiscard]] bool showsLogo() const;
    [[nodiscard]] bool showsGlyph() const;

private:
    QStackedLayout *m_stack;
    QWidget *m_glyph;
    ImageView *m_image = nullptr;
};

}  // namespace velmora
