#pragma once

// "/continue": everything the current profile has started, one entry per series, newest first, as one
// continue-watching rail. A tile opens its film's or series' page; holding it (or its context menu)
// removes the entry at once: its resume position is cleared and its key hidden, so it stays off even
// while its media server still reports progress.

#include "data/catalogue/catalogue_records.h"
#include "platform/state/watch.h"
#include "ui/screens/library/list_page.h"
#include "ui/router/route_page.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace velmora {

class ContinueRail;
class ImageSource;
class LibraryEmptyState;
class StateView;

class ContinueWatchingScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    // images: where pictures come from; none: the application's image loader.
    explicit ContinueWatchingScreen(ProviderContainer &container, QWidget *parent = nullptr,
                                    ImageSource *images = nullptr);
    ~ContinueWatchingScreen() override;

    [[nodiscard]] StateView *state() const { return m_state; }
    [[nodiscard]] ContinueRail *rail() const { return m_rail; }
    [[nodiscard]] LibraryEmptyState *emptyText() const { return m_empty; }

    void refresh();
    void open(const ContinueItem &item);
    void remove(const ContinueItem &item);

private:
    void show();

    Watch m_watch;
    PagePosters m_posters;
    std::optional<QList<ContinueItem>> m_items;
    StateView *m_state = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_list = nullptr;
    ContinueRail *m_rail = nullptr;
    LibraryEmptyState *m_empty = nullptr;
};

}  // namespace velmora
