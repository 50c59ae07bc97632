#pragma once

// The multi-view's one-channel picker: a search over the given channels; a row's pick closes the sheet
// with that channel. Given a container, the rows' stars show the favourites and a click on a star toggles
// the favourite instead of picking.
//
//   const std::optional<Channel> channel = co_await showChannelPicker(this, channels, images, &container);

#include "data/channel.h"
#include "data/line_up_ids.h"
#include "platform/state/watch.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;

namespace velmora {

class ChannelFilters;
class ChannelListModel;
class ChannelRowDelegate;
class ImageLoader;
class LoaderImageSource;

[[nodiscard]] QCoro::Task<std::optional<Channel>> showChannelPicker(QWidget *anchor, LineUp channels,
                                                                    std::shared_ptr<ImageLoader> images = {},
                                                                    ProviderContainer *favourites = nullptr);

class ChannelPickerSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHeightFraction = 0.78;

    ChannelPickerSheet(LineUp channels, std::shared_ptr<ImageLoader> images,
                       ProviderContainer *favourites = nullptr, QWidget *parent = nullptr);
    ~ChannelPickerSheet() override;

    [[nodiscard]] QStringList shownIds() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QListView *list() const { return m_list; }

Q_SIGNALS:
    void picked(const velmora::Channel &channel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFavourites(ProviderContainer &container);

    std::unique_ptr<LoaderImageSource> m_images;
    ChannelListModel *m_model;
    ChannelFilters *m_filters;
    QLineEdit *m_search;
    QStackedLayout *m_body;
    QLabel *m_message;
    QListView *m_list;
    ChannelRowDelegate *m_delegate;
    std::unique_ptr<Watch> m_watch;
};

}  // namespace velmora
