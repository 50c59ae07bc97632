#pragma once

// The search page's lists, keyed on a worker as they arrive, so that a big line-up or catalogue never
// freezes the window. Each list's keys come back whole and replace that list at once; until then the
// corpus keeps what it held, so the hits come from what is keyed so far. A list that arrives again before
// its keys are back is keyed again, and the older keys are dropped.

#include "ui/screens/search/search_hits.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace velmora {

class SearchKeying : public QObject
{
    Q_OBJECT
public:
    explicit SearchKeying(QObject *parent = nullptr);
    ~SearchKeying() override;

    void setChannels(const LineUp &channels);
    // The searched source's own films and series (Xtream panels); empty lists for any other source.
    void setOwnCatalogue(const IptvProviderPtr &source, const QList<VodItem> &films, const QList<SeriesItem> &series);
    void setLibrary(const MovieEntries &films, const SeriesEntries &series);

    [[nodiscard]] const SearchCorpus &corpus() const { return m_corpus; }
    // The channels last given, keyed or not: what needs no keys reads them here.
    [[nodiscard]] const LineUp &channels() const { return m_channels.latest; }
    // Whether some list's keys are still being made.
    [[nodiscard]] bool busy() const { return m_pending > 0; }

Q_SIGNALS:
    // A list of this kind and its keys are in the corpus now.
    void keyed(velmora::SearchKind kind);

private:
    template <typename T>
    struct Slot
    {
        ListOf<T> latest;  // the list last given, keyed or not
        quint64 generation = 0;
    };

    template <typename T>
    void key(Slot<T> SearchKeying::*slot, const ListOf<T> &list);
    template <typename T>
    static QCoro::Task<> keyInBackground(QPointer<SearchKeying> self, Slot<T> SearchKeying::*slot,
                                         quint64 generation, ListOf<T> list);
    template <typename Keyed>
    void install(Keyed keyed);

    SearchCorpus m_corpus;
    Slot<Channel> m_channels;
    Slot<VodItem> m_ownFilms;
    Slot<SeriesItem> m_ownSeries;
    Slot<MovieEntry> m_films;
    Slot<SeriesEntry> m_series;
    int m_pending = 0;
};

}  // namespace velmora
