#pragma once

// VideoView's back end where the GL is a software rasteriser or missing: mpv's software render API draws
// each frame on a thread of its own into memory, and the UI thread only paints the finished image, so
// neither a frame nor a new stream's video setup holds the UI up. While the view is not on screen or is
// obscured no frame is drawn. The renderer is the player's (see video_render_context.h): the view binds to
// it and lets go of it, and the player frees it before its core goes.

#include "platform/media/obscurable_back_end.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

class SoftwareFrameRenderer;

class SoftwareVideoView : public QWidget, public ObscurableBackEnd
{
    Q_OBJECT
public:
    explicit SoftwareVideoView(QWidget *parent = nullptr);
    ~SoftwareVideoView() override;

    [[nodiscard]] QWidget *widget() override { return this; }
    void setPlayer(MediaPlayer *player) override;
    void playerReleasing() override { unbind(); }
    [[nodiscard]] bool isRendering() const override { return m_renderer != nullptr; }
    [[nodiscard]] quint64 framesDrawn() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Spontaneous ones too: a minimised window hides its widgets this way.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void bind();
    void unbind();
    void onScreenChanged() override;
    [[nodiscard]] QSize pixelSize() const;

    QPointer<MediaPlayer> m_player;
    // The player's, while this view is bound to it.
    SoftwareFrameRenderer *m_renderer = nullptr;
};

}  // namespace velmora
