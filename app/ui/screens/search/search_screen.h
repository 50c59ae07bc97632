#pragma once

// "/search": the channels of one source and the films and series of the library, found as one types.
// The hits follow the field 80 ms after typing stops; a query of two characters or more is kept among
// the recent searches 900 ms after it; "Smart" adds channels found by meaning (600 ms). Escape empties the
// query, and with none leaves the page.

#include "data/sources/iptv_provider.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/screens/search/search_hits.h"
#include "ui/screens/search/search_keying.h"

#include <QCoroTask>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace velmora {

class LoaderImageSource;
class PrefStore;
class SearchChips;
class SearchResultsModel;
class TmdbPoster;

class SearchScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    static constexpr int kQueryDebounceMs = 80;
    static constexpr int kRecentDebounceMs = 900;
    static constexpr int kSmartDebounceMs = 600;

    SearchScreen(ProviderContainer &container, IptvProviderPtr source, QWidget *parent = nullptr);
    ~SearchScreen() override;

    void dispose() override;

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QToolButton *clearButton() const { return m_clear; }
    [[nodiscard]] SearchChips *chips() const { return m_chips; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] SearchResultsModel *model() const { return m_model; }
    [[nodiscard]] QPushButton *clearRecentsButton() const { return m_clearRecents; }
    // The centred text shown instead of the list ("No matches.", ...), empty while the list shows.
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] const SearchHits &hits() const { return m_hits; }
    // Whether some list's search keys are still being made on a worker.
    [[nodiscard]] bool keying() const { return m_keying.busy(); }
    [[nodiscard]] const QList<SearchHit> &smartHits() const { return m_smartHits; }
    [[nodiscard]] bool smartBusy() const { return m_smartBusy; }
    [[nodiscard]] const QStringList &recents() const { return m_recents; }

    void setFilter(SearchFilter filter);
    void toggleSmart();
    // Runs the hit in the list's row: plays it or opens its page.
    void activateRow(int row);
    void runRecent(const QString &text);
    void clearRecents();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void watchSources();
    void onQueryChanged(const QString &text);
    void setQuery(const QString &query);
    void recompute();
    void recomputeKind(SearchKind kind);
    void showRows();
    void saveRecent();
    void loadRecents();
    void choose(const SearchHit &hit);
    void playOwnFilm(const SearchHit &hit);
    [[nodiscard]] QString profileId() const;
    [[nodiscard]] std::shared_ptr<PrefStore> prefs() const;
    void finishSmart(quint64 generation);
    static QCoro::Task<> runSemanticSearch(QPointer<SearchScreen> self);

    Watch m_watch;
    IptvProviderPtr m_source;
    std::unique_ptr<LoaderImageSource> m_images;
    TmdbPoster *m_posters = nullptr;
    SearchKeying m_keying;
    QList<VodItem> m_ownFilms;
    QList<SeriesItem> m_ownSeries;
    MovieEntries m_films;
    SeriesEntries m_series;

    QString m_query;
    SearchFilter m_filter = SearchFilter::all;
    bool m_smart = false;
    bool m_smartBusy = false;
    quint64 m_smartGeneration = 0;
    SearchHits m_hits;
    QList<SearchHit> m_rowHits;     // the smart hits, then the shown list: what the rows stand for
    QList<SearchHit> m_smartHits;
    QStringList m_recents;
    QString m_rowsShownFor;  // the filter and query the rows were laid out for
    QString m_focusKey;      // the row the user moved to, by what it stands for
    int m_focusTop = 0;      // where that row stood in the list's view
    int m_scrollWanted = 0;  // where the user scrolled to
    bool m_placing = false;  // the page itself moves the list, not the user

    QTimer m_queryTimer;
    QTimer m_recentTimer;
    QTimer m_smartTimer;

    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    SearchChips *m_chips = nullptr;
    QWidget *m_recentsHeader = nullptr;
    QPushButton *m_clearRecents = nullptr;
    QStackedLayout *m_body = nullptr;
    QLabel *m_message = nullptr;
    QListView *m_list = nullptr;
    SearchResultsModel *m_model = nullptr;
};

}  // namespace velmora
