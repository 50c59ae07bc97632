#pragma once

// A logo or poster: a placeholder of the same size while it loads and when it fails, then the image,
// fading in over 150 ms, clipped to the theme's radius. Covers its box (posters) or fits inside it
// (logos). Showing another source cancels the request of the previous one.

#include "platform/images/image_loader.h"

#include <QImage>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

namespace velmora {

class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };
    enum class State { Empty, Loading, Loaded, Failed };

    explicit ImageView(std::shared_ptr<ImageLoader> loader, Fit fit = Fit::Cover, QWidget *parent = nullptr);

    void setSource(const QUrl &url);
    [[nodiscard]] QUrl source() const { return m_source; }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isShowingPlaceholder() const { return m_state != State::Loaded; }
    [[nodiscard]] qreal opacity() const { return m_opacity; }

Q_SIGNALS:
    void stateChanged(velmora::ImageView::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void setState(State state);

    std::shared_ptr<ImageLoader> m_loader;
    Fit m_fit;
    QUrl m_source;
    QSize m_requestedSize;
    std::unique_ptr<ImageRequest> m_request;
    QImage m_image;
    State m_state = State::Empty;
    qreal m_opacity = 1.0;
    bool m_requesting = false;   // inside request(): a hit in memory, shown without the fade
    QVariantAnimation m_fade;
};

}  // namespace velmora
