#pragma once

// A detail page's poster: the picture (a plain fill while it loads and when it fails) with the resume bar
// along its bottom edge when there is one.

#include "ui/widgets/image_view.h"

namespace velmora {

class DetailPoster : public ImageView
{
    Q_OBJECT
public:
    DetailPoster(std::shared_ptr<ImageLoader> images, QSize size, QWidget *parent = nullptr);

    // 0 draws no bar.
    void setProgress(double fraction);
    [[nodiscard]] double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0.0;
};

}  // namespace velmora
