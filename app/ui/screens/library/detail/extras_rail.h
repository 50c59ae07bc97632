#pragma once

// "Extras": a film's trailers and extras as a row of 16:9 tiles (thumbnail, play mark, title, kind); choosing
// one plays it. Hidden while it loads, when it fails and when the film has none.

#include "data/catalogue/catalogue_records.h"
#include "platform/images/image_loader.h"
#include "platform/state/watch.h"

#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace velmora {

class ExtrasRail : public QWidget
{
    Q_OBJECT
public:
    ExtrasRail(ProviderContainer &container, std::shared_ptr<ImageLoader> images, IptvProviderPtr provider,
               QString nativeId, std::function<void(const ExtraItem &)> onPlay, QWidget *parent = nullptr);

    [[nodiscard]] const QList<ExtraItem> &extras() const { return m_extras; }
    // The tiles in order, for keys and tests.
    [[nodiscard]] QList<QWidget *> tiles() const { return m_tiles; }

private:
    void showExtras(const QList<ExtraItem> &extras);

    Watch m_watch;
    std::shared_ptr<ImageLoader> m_images;
    std::function<void(const ExtraItem &)> m_onPlay;
    QList<ExtraItem> m_extras;
    QList<QWidget *> m_tiles;
    QHBoxLayout *m_row;
};

}  // namespace velmora
