#pragma once

// A page's artwork behind its header: the picture cropped to fill, a plain dark fill while it loads, without
// one and when it fails, under a shade that darkens towards the bottom: into the page's colour (the film
// page's facts stand below it in the theme's text) or into black (the series header's white text).

#include "platform/images/image_loader.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace velmora {

class BackdropView : public QWidget
{
    Q_OBJECT
public:
    enum class Shade { toPage, toDark };

    BackdropView(std::shared_ptr<ImageLoader> images, Shade shade, QWidget *parent = nullptr);

    // An empty URL shows the plain fill.
    void setSource(const QUrl &url);
    [[nodiscard]] QUrl source() const { return m_source; }
    [[nodiscard]] bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();

    std::shared_ptr<ImageLoader> m_images;
    Shade m_shade;
    QUrl m_source;
    QImage m_picture;
    std::unique_ptr<ImageRequest> m_request;
};

}  // namespace velmora
