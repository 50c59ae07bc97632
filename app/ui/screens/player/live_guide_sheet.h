#pragma once

// The player's "Live Guide" sheet: every channel of the provider's line-up with its tabs (All,
// Favorites, Recent, Group), a search and group chips; a row's pick closes the sheet with its channel id.
// The page hands it the line-up, favourites, recents and guide, and again whenever they change.

#include "data/channel.h"
#include "data/line_up.h"
#include "data/guide/epg_index.h"
#include "data/player/live_guide_filter.h"

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;

namespace velmora {

class ChannelFilters;
class ChannelListModel;
class ImageLoader;
class LoaderImageSource;

class LiveGuideSheet : public QWidget
{
    Q_OBJECT
public:
    LiveGuideSheet(QString providerName, QString playingId, std::shared_ptr<ImageLoader> images,
                   QWidget *parent = nullptr);
    ~LiveGuideSheet() override;

    // None while the line-up loads; an error text when it failed.
    void setChannels(const std::optional<LineUp> &channels, const QString &error = {});
    void setLists(const QStringList &favorites, const QStringList &recents);
    void setGuide(const std::optional<EpgIndex> &guide);

    void setTab(LiveGuideTab tab);
    void chooseGroup(const QString &group);
    void setSearch(const QString &text);

    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QStringList shownIds() const;
    [[nodiscard]] QStringList groupChips() const;
    [[nodiscard]] QListView *list() const { return m_list; }

Q_SIGNALS:
    void picked(const QString &channelId);
    void closeRequested();

protected:
    // Down from the search field moves into the results.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildChips();

    QString m_providerName;
    QString m_playingId;
    std::unique_ptr<LoaderImageSource> m_images;
    ChannelListModel *m_model;
    ChannelFilters *m_filters;
    LineUp m_visible;
    QStringList m_favorites;
    QStringList m_recents;
    std::optional<EpgIndex> m_guide;
    LiveGuideTab m_tab = LiveGuideTab::all;
    std::optional<QString> m_group;
    QStringList m_groups;
    QLabel *m_subtitle;
    QLineEdit *m_search;
    QComboBox *m_tabs;
    QWidget *m_chips;
    QHBoxLayout *m_chipRow;
    QStackedLayout *m_body;
    QLabel *m_message;
    QListView *m_list;
};

}  // namespace velmora
