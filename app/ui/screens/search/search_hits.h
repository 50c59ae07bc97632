#pragma once

// What the search page finds as one types: channels of its source, then films and series (the source's own
// when it is an Xtream panel, then the media servers'), each kind cut after 201 hits. Every list's titles
// are lower-cased once, when the list arrives, so a key press costs one pass of substring tests.

#include "data/ai/ai_repo.h"
#include "data/line_up.h"
#include "data/catalogue/catalogue_records.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

enum class SearchFilter { all, channels, movies, series };
enum class SearchKind { channel, movie, series };

// A kind stops collecting once it holds more than this many hits.
inline constexpr qsizetype kSearchKindCap = 200;

struct SearchQuery
{
    QString text = {};        // trimmed, lower-cased
    QStringList pieces = {};  // text split at blanks

    [[nodiscard]] static SearchQuery from(const QString &typed);
    [[nodiscard]] bool isEmpty() const { return text.isEmpty(); }
};

// Whether a lower-cased text holds the query, or else every piece of it.
[[nodiscard]] bool fuzzyMatches(const QString &lowerText, const SearchQuery &query);
// The same for any text and a query already trimmed and lower-cased.
[[nodiscard]] bool fuzzy(const QString &text, const QString &query);

struct SearchHit
{
    SearchKind kind = SearchKind::channel;
    QString title = {};
    std::optional<QString> image = {};
    std::optional<QString> group = {};  // a channel's
    std::optional<QString> year = {};   // a film's or a series'
    // What choosing it opens: the channel, or the film or series of provider.
    std::optional<Channel> channel = {};
    std::optional<VodItem> film = {};
    std::optional<SeriesItem> series = {};
    IptvProviderPtr provider = {};
    bool ownCatalogue = false;  // a film or series of the searched source itself
};

// "Channel · News", "Movie · 2019", "Series".
[[nodiscard]] QString hitSubtitle(const SearchHit &hit);

struct SearchHits
{
    QList<SearchHit> channels;
    QList<SearchHit> movies;
    QList<SearchHit> series;

    [[nodiscard]] QList<SearchHit> shown(SearchFilter filter) const;
    [[nodiscard]] qsizetype count(SearchFilter filter) const;
    [[nodiscard]] QList<SearchHit> &of(SearchKind kind);
};

// The lower-cased keys of one list in one UTF-8 text, each ended by a line break, so that one substring scan
// finds the items that hold a query instead of one test per item.
class KeyText
{
public:
    KeyText() = default;
    // Lower-cases the texts itself, in one pass over all of them.
    explicit KeyText(const QStringList &texts);
    // The keys of consecutive stretches of one list, made apart, as the keys of the whole list.
    [[nodiscard]] static KeyText joined(const std::vector<KeyText> &parts);

    // Walks the items whose key holds the query, or else every piece of it, in order. A key that holds the
    // whole query holds each piece too, so a query of several pieces is scanned for by its rarest piece
    // (counted in a sample of the keys) and the others are tested in the keys found.
    class Cursor
    {
    public:
        Cursor(const KeyText &keys, const SearchQuery &query);
        // The next such item's place, or -1 at the end.
        [[nodiscard]] qsizetype next();

    private:
        const KeyText &m_keys;
        QByteArray m_needle;
        QList<QByteArray> m_others;
        qsizetype m_from = 0;
        bool m_done = false;
    };

    [[nodiscard]] qsizetype size() const { return m_starts.isEmpty() ? 0 : m_starts.size() - 1; }

private:
    [[nodiscard]] qsizetype itemAt(qsizetype offset) const;
    [[nodiscard]] std::string_view key(qsizetype item) const;
    [[nodiscard]] std::string_view text() const { return {m_text.constData(), size_t(m_text.size())}; }
    // How often needle occurs in a few stretches spread over the text.
    [[nodiscard]] qsizetype sampledCount(std::string_view needle) const;

    QByteArray m_text;
    QList<qsizetype> m_starts;  // where each key begins, and the text's end
};

// A list with the keys of its titles, made together (on a worker) and handed over whole.
template <typename T>
struct KeyedList
{
    QList<T> items = {};
    KeyText keys = {};
};

// How each kind's list is held: channels as their compact line-up, the rest as lists of records.
template <typename T>
struct ListOfKind
{
    using type = QList<T>;
};
template <>
struct ListOfKind<Channel>
{
    using type = LineUp;
};
template <typename T>
using ListOf = typename ListOfKind<T>::type;

struct KeyedChannels
{
    LineUp items = {};
    KeyText names = {};
    KeyText groups = {};  // empty for a channel without one
};

// Keys are made in stretches of this many texts, a few stretches at once.
inline constexpr qsizetype kKeyRunSize = 16'384;

// Pure, for any thread: the keys of the texts, made in stretches of runSize on a few threads.
[[nodiscard]] KeyText keyTexts(const QStringList &texts, qsizetype runSize = kKeyRunSize);
[[nodiscard]] KeyedChannels keyChannels(LineUp channels, qsizetype runSize = kKeyRunSize);
// For VodItem, SeriesItem, MovieEntry and SeriesEntry: keyed by title.
template <typename T>
[[nodiscard]] KeyedList<T> keyTitles(QList<T> items, qsizetype runSize = kKeyRunSize);

class SearchCorpus
{
public:
    // Each list is keyed again, on the calling thread, only when it is another list than the one held.
    void setChannels(const LineUp &channels);
    // The searched source's own films and series (Xtream panels); empty lists for any other source.
    void setOwnCatalogue(const IptvProviderPtr &source, const QList<VodItem> &films, const QList<SeriesItem> &series);
    void setLibrary(const MovieEntries &films, const SeriesEntries &series);

    // Lists keyed elsewhere, each returning the one it replaces (for the caller to free where it likes).
    // The own films and series belong to the source given by setOwnSource.
    KeyedChannels setKeyed(KeyedChannels channels);
    KeyedList<VodItem> setKeyed(KeyedList<VodItem> ownFilms);
    KeyedList<SeriesItem> setKeyed(KeyedList<SeriesItem> ownSeries);
    KeyedList<MovieEntry> setKeyed(KeyedList<MovieEntry> films);
    KeyedList<SeriesEntry> setKeyed(KeyedList<SeriesEntry> series);
    void setOwnSource(const IptvProviderPtr &source) { m_source = source; }

    [[nodiscard]] SearchHits collect(const SearchQuery &query, const RatingCap &cap) const;
    // One kind's hits alone: after one list changed, the other kinds' hits still hold.
    [[nodiscard]] QList<SearchHit> collect(const SearchQuery &query, const RatingCap &cap, SearchKind kind) const;

    [[nodiscard]] const LineUp &channels() const { return m_channels.items; }

private:
    void collectChannels(const SearchQuery &query, QList<SearchHit> &hits) const;
    void collectFilms(const SearchQuery &query, const RatingCap &cap, QList<SearchHit> &hits) const;
    void collectSeries(const SearchQuery &query, const RatingCap &cap, QList<SearchHit> &hits) const;

    KeyedChannels m_channels;
    IptvProviderPtr m_source;
    KeyedList<VodItem> m_ownFilms;
    KeyedList<SeriesItem> m_ownSeries;
    KeyedList<MovieEntry> m_films;
    KeyedList<SeriesEntry> m_series;
};

[[nodiscard]] SearchHit channelHit(const Channel &channel);

// The text a channel is embedded by: its name, and its group in parentheses.
[[nodiscard]] QString smartText(const Channel &channel);
[[nodiscard]] QString smartText(const QString &name, const QString &group);
inline constexpr qsizetype kSmartChannelLimit = 800;
inline constexpr qsizetype kSmartHitLimit = 20;
inline constexpr double kSmartMinimumScore = 0.3;
// The places of the best channels by cosine with the query, at most 20, each scoring above 0.3.
[[nodiscard]] QList<qsizetype> rankSmartMatches(const QList<std::optional<Embedding>> &vectors, const Embedding &query);

}  // namespace velmora
