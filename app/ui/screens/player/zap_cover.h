#pragma once

// What stands over the old channel's last picture while the next one opens: black, with the next
// channel's logo in the middle once it has loaded, where the channel has one. It never takes a click.
// While it stands, the video beneath is told it is obscured (it then neither draws nor is composed).

#include "data/channel.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace velmora {

class ImageLoader;
class VideoSurface;
class ImageRequest;

class ZapCover : public QWidget
{
    Q_OBJECT
public:
    // video: what the cover stands over.
    explicit ZapCover(VideoSurface *video, QWidget *parent = nullptr);
    ~ZapCover() override;

    // Shows the cover for channel; images may be null (then black only). The previous channel's logo goes.
    void cover(const Channel &channel, const std::shared_ptr<ImageLoader> &images);

    [[nodiscard]] QUrl logoSource() const { return m_source; }
    [[nodiscard]] bool showsLogo() const { return !m_logo.isNull(); }
    // Goes once the video beneath has the new picture to show; a cover put up again meanwhile stays.
    void lift();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A sibling, which may go first when the page is torn down.
    QPointer<VideoSurface> m_video;
    QUrl m_source;
    QImage m_logo;
    std::unique_ptr<ImageRequest> m_request;
    // Which cover() is standing, so that a late lift of an earlier one leaves it.
    quint64 m_generation = 0;
};

}  // namespace velmora
