#pragma once

// The live information panel across the bottom of the player: the channel, the programme on air with
// its clock times and progress, the next one, and the actions Favorite, Channels, Last Channel, Quad View
// and Audio & Subtitles. It shows what it is given and says what was pressed.

#include "data/channel.h"
#include "data/guide/epg_programme.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace velmora {

class ImageLoader;

struct LiveInfoView
{
    std::optional<EpgProgramme> now;
    std::optional<EpgProgramme> next;
    bool favourite = false;
    bool hasLastChannel = false;
    bool behindLive = false;  // the badge reads "GO LIVE", as the top bar's does
};

class LiveInfoPanel : public QWidget
{
    Q_OBJECT
public:
    // images may be null: a glyph stands in for the logo.
    LiveInfoPanel(const Channel &channel, std::shared_ptr<ImageLoader> images, QWidget *parent = nullptr);

    void setView(const LiveInfoView &view);
    [[nodiscard]] QToolButton *favoriteButton() const { return m_favorite; }
    [[nodiscard]] QToolButton *lastChannelButton() const { return m_last; }
    [[nodiscard]] QString nowText() const;
    [[nodiscard]] QString timesText() const;
    [[nodiscard]] QString nextText() const;
    [[nodiscard]] bool progressIndeterminate() const;

Q_SIGNALS:
    void favoritePressed();
    void channelsPressed();
    void lastChannelPressed();
    void quadPressed();
    void tracksPressed();
    void closePressed();

private:
    Channel m_channel;
    QLabel *m_badge;
    QLabel *m_now;
    QLabel *m_times;
    QProgressBar *m_progress;
    QLabel *m_desc;
    QLabel *m_next;
    QToolButton *m_favorite;
    QToolButton *m_last;
};

}  // namespace velmora
