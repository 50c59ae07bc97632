#pragma once

// "/collection": the films of one media-server collection in the server's order, in a poster grid that
// scrolls by itself. A spinner while they load, "Error: ..." when they fail. The profile's rating cap holds.

#include "data/catalogue/catalogue_keys.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "platform/state/watch.h"

#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;

namespace velmora {

class ImageSource;
class LoaderImageSource;
class TitleGridSection;
class TmdbPoster;

class CollectionScreen : public QWidget
{
    Q_OBJECT
public:
    CollectionScreen(ProviderContainer &container, CollectionKey key, QWidget *parent = nullptr,
                     ImageSource *images = nullptr);
    ~CollectionScreen() override;

    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] QWidget *loadingView() const { return m_loading; }
    [[nodiscard]] QLabel *messageLabel() const { return m_message; }
    [[nodiscard]] TitleGridSection *filmSection() const { return m_section; }
    [[nodiscard]] const MovieEntries &films() const { return m_films; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Watch m_watch;
    CollectionKey m_key;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    RatingCap m_cap;
    AsyncValue<MovieEntries> m_state;
    MovieEntries m_films;

    QStackedLayout *m_states = nullptr;
    bool m_opened = false;
    QWidget *m_loading = nullptr;
    QLabel *m_message = nullptr;  // the failure or "Collection is empty."
    QWidget *m_list = nullptr;
    TitleGridSection *m_section = nullptr;
};

}  // namespace velmora
