#pragma once

// The multi-view's one-channel picker: a search over the given channels; a row's pick closes the sheet
// with that channel.
//
//   const std::optional<Channel> channel = co_await showChannelPicker(this, channels, images);

#include "data/channel.h"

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
class ImageLoader;
class LoaderImageSource;

[[nodiscard]] QCoro::Task<std::optional<Channel>> showChannelPicker(QWidget *anchor, QList<Channel> channels,
                                                                    std::shared_ptr<ImageLoader> images = {});

class ChannelPickerSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHeightFraction = 0.78;

    ChannelPickerSheet(QList<Channel> channels, std::shared_ptr<ImageLoader> images, QWidget *parent = nullptr);
    ~ChannelPickerSheet() override;

    [[nodiscard]] QStringList shownIds() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QListView *list() const { return m_list; }

Q_SIGNALS:
    void picked(const velmora::Channel &channel);

private:
    std::unique_ptr<LoaderImageSource> m_images;
    ChannelListModel *m_model;
    ChannelFilters *m_filters;
    QLineEdit *m_search;
    QStackedLayout *m_body;
    QLabel *m_message;
    QListView *m_list;
};

}  // namespace velmora
