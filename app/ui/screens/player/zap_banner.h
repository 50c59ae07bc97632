#pragma once

// The banner that names the channel for a moment after a zap: the logo (a television glyph without one),
// the name, the programme now on air (else the group, else "Live TV") and a live mark, near the top of
// the picture. It never takes a click.

#include "data/channel.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace velmora {

class ImageLoader;
class PlayerChannelLogo;

class ZapBanner : public QWidget
{
    Q_OBJECT
public:
    // images may be null: the glyph stands in for the logo.
    ZapBanner(const Channel &channel, std::shared_ptr<ImageLoader> images, QWidget *parent = nullptr);

    void setNowTitle(const QString &title);
    [[nodiscard]] QString nameText() const;
    [[nodiscard]] QString detailText() const;
    [[nodiscard]] PlayerChannelLogo *logo() const { return m_logo; }

private:
    Channel m_channel;
    QWidget *m_panel;
    QLabel *m_name;
    QLabel *m_detail;
    PlayerChannelLogo *m_logo;
};

}  // namespace velmora
