#include "ui/screens/guide/guide_logo_source.h"

namespace velmora {

std::optional<QImage> GuideLogoSource::image(const QUrl &url, QSize size, std::function<void()> ready)
{
    if (!m_loader || !url.isValid() || m_failed.contains(url))
        return std::nullopt;
    m_used.insert(url);
    if (auto hit = m_loader->cached(url, size))
        return hit;
    if (m_requests.contains(url))
        return std::nullopt;
    // The receiver may run before request() returns (a known failure), so it never touches m_requests.
    auto request = m_loader->request(url, size, [this, url, ready](const QImage &image) {
        if (image.isNull())
            m_failed.insert(url);
        if (ready)
            ready();
    });
    m_requests.insert(url, std::shared_ptr<ImageRequest>(std::move(request)));
    return std::nullopt;
}

void GuideLogoSource::dropUnused()
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (m_used.contains(it.key()))
            ++it;
        else
            it = m_requests.erase(it);
    }
    m_used.clear();
}

}  // namespace velmora
