#pragma once

// The guide's logos through the image loader: a request per logo while its row is painted, kept until the
// guide shows other rows; failures are remembered so the row paints the television icon.

#include "platform/images/image_loader.h"
#include "ui/models/image_source.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace velmora {

class GuideLogoSource final : public ImageSource
{
public:
    explicit GuideLogoSource(std::shared_ptr<ImageLoader> loader) : m_loader(std::move(loader)) {}

    [[nodiscard]] std::optional<QImage> image(const QUrl &url, QSize size, std::function<void()> ready) override;
    [[nodiscard]] bool failed(const QUrl &url) const { return m_failed.contains(url); }
    // Drops the requests of logos that were not asked for since the last call.
    void dropUnused();

private:
    std::shared_ptr<ImageLoader> m_loader;
    QHash<QUrl, std::shared_ptr<ImageRequest>> m_requests;
    QSet<QUrl> m_used;
    QSet<QUrl> m_failed;
};

}  // namespace velmora
