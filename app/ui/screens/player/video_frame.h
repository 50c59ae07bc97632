#pragma once

// The video surface of the full player: the largest 16:9 rectangle of the page, centred on black.

#include <QRect>
#include <QSize>
#include <QWidget>

namespace velmora {

class VideoSurface;

// The largest 16:9 rectangle inside area, centred.
[[nodiscard]] QRect fitted16x9(QSize area);

class VideoFrame : public QWidget
{
    Q_OBJECT
public:
    explicit VideoFrame(QWidget *parent = nullptr);

    [[nodiscard]] VideoSurface *surface() const { return m_surface; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VideoSurface *m_surface;
};

}  // namespace velmora
