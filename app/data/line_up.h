#pragma once

// A source's channels in compact form. Line-ups run to millions of entries, so the texts of every channel
// sit once in one UTF-8 buffer shared by the line-up and every copy or subset of it; groups, source ids
// and the common starts of stream and logo addresses (all but the last path segment) are kept once per
// line-up. A Channel, with its QStrings, is made only when a row is asked for. Immutable once built, so
// copies cross threads freely.

#include "data/channel.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUtf8StringView>

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace lineup {

struct Span
{
    quint32 offset = 0;
    quint32 size = 0;
};

// One channel: where its texts lie in the buffer, and its numbers.
struct Row
{
    Span id;
    Span name;
    Span urlTail;
    Span logoTail;
    Span epgChannelId;
    quint32 urlBase = 0;   // index into the shared starts; 0 is the empty start
    quint32 logoBase = 0;
    quint32 group = 0;     // index into the groups, meaningful with hasGroup
    quint32 provider = 0;  // index into the source ids
    qint64 streamId = 0;
    qint32 archiveDays = 0;
    quint8 flags = 0;
};

struct Data;

}  // namespace lineup

class LineUp
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Channel;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Channel;

        const_iterator() = default;
        const_iterator(const LineUp *lineUp, qsizetype at) : m_lineUp(lineUp), m_at(at) {}
        Channel operator*() const { return m_lineUp->at(m_at); }
        Channel operator[](qsizetype n) const { return m_lineUp->at(m_at + n); }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_at; return was; }
        const_iterator &operator--() { --m_at; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_at; return was; }
        const_iterator &operator+=(qsizetype n) { m_at += n; return *this; }
        const_iterator &operator-=(qsizetype n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
        friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_at <=> b.m_at; }
        [[nodiscard]] qsizetype index() const { return m_at; }

    private:
        const LineUp *m_lineUp = nullptr;
        qsizetype m_at = 0;
    };
    using iterator = const_iterator;
    using value_type = Channel;
    using size_type = qsizetype;

    LineUp() = default;
    // Hand-made lists (a few channels of a test, a picker's choice) take the same form.
    LineUp(const QList<Channel> &channels);  // NOLINT(google-explicit-constructor)
    LineUp(std::initializer_list<Channel> channels) : LineUp(QList<Channel>(channels)) {}

    [[nodiscard]] qsizetype size() const { return m_rows ? qsizetype(m_rows->size()) : m_count; }
    [[nodiscard]] qsizetype count() const { return size(); }
    [[nodiscard]] qsizetype length() const { return size(); }
    [[nodiscard]] bool isEmpty() const { return size() == 0; }
    [[nodiscard]] bool empty() const { return isEmpty(); }

    // The whole channel of row i, made now.
    [[nodiscard]] Channel at(qsizetype i) const;
    [[nodiscard]] Channel operator[](qsizetype i) const { return at(i); }
    [[nodiscard]] Channel value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : Channel(); }
    [[nodiscard]] Channel first() const { return at(0); }
    [[nodiscard]] Channel constFirst() const { return at(0); }
    [[nodiscard]] Channel last() const { return at(size() - 1); }
    [[nodiscard]] Channel constLast() const { return at(size() - 1); }

    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }
    [[nodiscard]] const_iterator cbegin() const { return begin(); }
    [[nodiscard]] const_iterator cend() const { return end(); }
    [[nodiscard]] const_iterator constBegin() const { return begin(); }
    [[nodiscard]] const_iterator constEnd() const { return end(); }

    // Single columns, for filters and searches that look at every row: no Channel is made.
    [[nodiscard]] QString id(qsizetype i) const;
    [[nodiscard]] QByteArrayView idUtf8(qsizetype i) const;
    // The first row whose id is id, or -1.
    [[nodiscard]] qsizetype indexOfId(const QString &id) const;
    [[nodiscard]] QString name(qsizetype i) const;
    [[nodiscard]] QUtf8StringView nameUtf8(qsizetype i) const;
    [[nodiscard]] bool hasGroup(qsizetype i) const;
    // The line-up's one text of the row's group; empty text without a group.
    [[nodiscard]] const QString &group(qsizetype i) const;
    // Which of the line-up's groups the row is in, or -1; groupText(groupIndex(i)) is group(i).
    [[nodiscard]] qsizetype groupIndex(qsizetype i) const;
    // Every group of the whole line-up, subsets included, so a subset's index is its line-up's.
    [[nodiscard]] qsizetype groupCount() const;
    [[nodiscard]] const QString &groupText(qsizetype group) const;
    [[nodiscard]] std::optional<QString> logo(qsizetype i) const;
    [[nodiscard]] std::optional<QString> epgChannelId(qsizetype i) const;

    // The rows of this line-up that keep() holds, in their order, sharing the texts.
    template <typename Keep>
    [[nodiscard]] LineUp filtered(Keep keep) const
    {
        std::vector<quint32> kept;
        for (qsizetype i = 0; i < size(); ++i) {
            if (keep(i))
                kept.push_back(rowOf(i));
        }
        return withRows(std::move(kept));
    }
    [[nodiscard]] LineUp mid(qsizetype from, qsizetype length = -1) const;
    // The rows at these positions, in this order (a position may come twice).
    [[nodiscard]] LineUp picked(const std::vector<qsizetype> &positions) const;

    // Whether both are the same rows of the same line-up (copies of one value), without looking at a row.
    [[nodiscard]] bool isSharedWith(const LineUp &other) const
    {
        return m_data == other.m_data && m_rows == other.m_rows && m_count == other.m_count;
    }
    void clear() { *this = LineUp(); }

    // Every row made into a Channel: for short lists only.
    [[nodiscard]] QList<Channel> toList() const;

    // Bytes held for the rows and their texts (shared parts counted once), for the benchmarks.
    [[nodiscard]] qsizetype heldBytes() const;

private:
    friend class LineUpBuilder;
    [[nodiscard]] quint32 rowOf(qsizetype i) const { return m_rows ? (*m_rows)[size_t(i)] : quint32(i); }
    [[nodiscard]] const lineup::Row &row(qsizetype i) const;
    [[nodiscard]] LineUp withRows(std::vector<quint32> rows) const;

    std::shared_ptr<const lineup::Data> m_data;
    // A subset's rows; none for the whole line-up.
    std::shared_ptr<const std::vector<quint32>> m_rows;
    qsizetype m_count = 0;
};

// Makes a LineUp row by row; the readers feed it UTF-8 straight from the reply.
class LineUpBuilder
{
public:
    // An optional text: absent when data() is null, empty text when only its size is 0.
    using Text = QByteArrayView;

    struct Entry
    {
        Text id = {};
        Text providerId = {};
        Text name = {};
        Text url = {};
        Text logo = {};
        Text group = {};
        Text epgChannelId = {};
        std::optional<qint64> streamId = std::nullopt;
        bool catchup = false;
        int archiveDays = 0;
    };

    // Room for about this many rows and bytes of text, to spare growing the buffers on the way.
    explicit LineUpBuilder(qsizetype rows = 0, qsizetype textBytes = 0);
    ~LineUpBuilder();
    LineUpBuilder(const LineUpBuilder &) = delete;
    LineUpBuilder &operator=(const LineUpBuilder &) = delete;

    void reserve(qsizetype rows, qsizetype textBytes);
    void append(const Entry &entry);
    void append(const Channel &channel);
    [[nodiscard]] qsizetype size() const;
    [[nodiscard]] LineUp finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace velmora
