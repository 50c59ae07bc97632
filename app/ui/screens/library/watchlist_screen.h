#pragma once

// "/plex/watchlist": the linked Plex account's watchlist as a poster grid. Titles a library holds are
// marked "In library" and open their film's page; the rest ignore taps. A title's remove button takes it
// off the watchlist, says how that went and reloads the list. Without a linked account: a hint to link it
// in Settings, and no watchlist.

#include "data/catalogue/catalogue_records.h"
#include "platform/state/watch.h"
#include "ui/screens/library/list_page.h"
#include "ui/router/route_page.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace velmora {

class ImageSource;
class LibraryEmptyState;
class StateView;
class WatchlistGrid;

// The snack bar's text after a removal.
[[nodiscard]] QString watchlistRemovalText(bool removed, const QString &title);

class PlexWatchlistScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    // images: where pictures come from; none: the application's image loader.
    explicit PlexWatchlistScreen(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~PlexWatchlistScreen() override;

    [[nodiscard]] LibraryEmptyState *hint() const { return m_hint; }
    [[nodiscard]] StateView *state() const { return m_state; }
    [[nodiscard]] WatchlistGrid *grid() const { return m_grid; }
    [[nodiscard]] LibraryEmptyState *emptyText() const { return m_empty; }
    // The hint, or the watchlist's states.
    [[nodiscard]] QWidget *currentView() const;

    void refresh();
    void open(int row);
    void remove(int row);

private:
    void showAccount(const std::optional<QString> &token);
    void show();

    Watch m_watch;
    // The watchlist is watched only while an account is linked.
    Watch m_listWatch;
    PagePosters m_posters;
    QString m_token;
    std::optional<QList<WatchlistEntry>> m_entries;
    QStackedWidget *m_body = nullptr;
    LibraryEmptyState *m_hint = nullptr;
    StateView *m_state = nullptr;
    QStackedWidget *m_content = nullptr;
    WatchlistGrid *m_grid = nullptr;
    LibraryEmptyState *m_empty = nullptr;
};

}  // namespace velmora
