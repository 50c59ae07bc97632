#pragma once

// The channel panel of the live home: the search row (field, "Quad view", the number shown), the rows of
// cards while nothing narrows the list, and the channel list or the category's empty text. The list is
// the shared channel model under its search layer, so a keystroke re-filters only that layer.

#include "data/channel.h"
#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/screens/live/home_derivations.h"
#include "ui/screens/live/home_rows.h"
#include "ui/models/channel_row_delegate.h"

#include <QWidget>

#include <QPoint>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace velmora {

class HomeRows;
class ImageSource;
class LiveChannelList;

class ChannelPanel : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const QString &)> changeQuery;
        std::function<void(const Channel &)> play;
        std::function<void(const Channel &)> openMini;
        std::function<void(const Channel &)> toggleFavourite;
        std::function<void(const QStringList &firstIds)> quadView;
        std::function<void()> retry;
    };

    ChannelPanel(ImageSource *images, ChannelRowDelegate::GuideLookup guide, Actions actions, QWidget *parent = nullptr);

    // The category's channels before the query; the list keeps its scroll place when they did not change.
    void setChannels(const LineUp &channels, const CategorySelection &category);
    void setFavourites(const QStringList &ids);
    void setRows(const HomeRowsData &rows);
    // The field's text without telling changeQuery (a source change empties it).
    void setQuery(const QString &query);
    void refreshGuide();
    // The line-up failed to load: the failure and a "Retry" in the list's place, until channels are set again.
    void showFailure(const QString &text);

    [[nodiscard]] int shownCount() const;
    [[nodiscard]] std::optional<Channel> shownChannel(int row) const;
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QPushButton *quadButton() const { return m_quad; }
    [[nodiscard]] LiveChannelList *list() const { return m_list; }
    [[nodiscard]] HomeRows *rows() const { return m_rows; }
    [[nodiscard]] QLabel *emptyLabel() const { return m_empty; }
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }
    [[nodiscard]] std::optional<Channel> channelAt(const QModelIndex &viewIndex) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] QHBoxLayout *buildSearchRow();
    [[nodiscard]] LiveChannelList *buildList(ImageSource *images, ChannelRowDelegate::GuideLookup guide);
    [[nodiscard]] QWidget *buildFailure();
    void wire();
    void updateShown();
    [[nodiscard]] bool pointerMovedSinceShown();

    Actions m_actions;
    ChannelListModel m_model;
    LineUp m_given;  // what setChannels was given last, so the same list again is known at once
    ChannelFilters m_filters;
    QAbstractItemModel *m_view;  // the filters' last layer
    CategorySelection m_category;
    bool m_rowsWanted = false;
    bool m_failed = false;
    // Where the pointer was when the panel appeared: one that has not left it since is merely resting there.
    std::optional<QPoint> m_pointerAtShow;
    bool m_pointerMoved = false;
    QLineEdit *m_search;
    QPushButton *m_quad;
    QLabel *m_count;
    HomeRows *m_rows;
    QStackedWidget *m_body;
    LiveChannelList *m_list;
    QLabel *m_empty;
    QWidget *m_failure;
    QLabel *m_failureText;
    QPushButton *m_retry;
};

}  // namespace velmora
