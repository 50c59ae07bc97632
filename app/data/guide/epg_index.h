#pragma once

#include "data/guide/epg_programme.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace velmora {

struct EpgIndexData;
struct EpgRow;


// The guide of one source, immutable once built and cheap to copy (copies share the storage).
// Programmes are made on access from compact storage, so hold on to an EpgProgramme only as long as needed.
class EpgIndex
{
public:
    // One channel's programmes, sorted by start (equal starts keep feed order).
    class Programmes
    {
    public:
        class const_iterator
        {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = EpgProgramme;
            using difference_type = qsizetype;
            using pointer = void;
            using reference = EpgProgramme;

            const_iterator(const Programmes *list, qsizetype i) : m_list(list), m_i(i) {}
            EpgProgramme operator*() const { return m_list->at(m_i); }
            const_iterator &operator++() { ++m_i; return *this; }
            const_iterator operator++(int) { auto old = *this; ++m_i; return old; }
            bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

        private:
            const Programmes *m_list;
            qsizetype m_i;
        };

        Programmes() = default;
        [[nodiscard]] qsizetype size() const { return m_size; }
        [[nodiscard]] bool isEmpty() const { return m_size == 0; }
        [[nodiscard]] EpgProgramme at(qsizetype i) const;
        [[nodiscard]] EpgProgramme operator[](qsizetype i) const { return at(i); }
        // Cheap reads that make no programme, for layouts and filters over many rows.
        [[nodiscard]] qint64 startMs(qsizetype i) const;
        [[nodiscard]] qint64 stopMs(qsizetype i) const;
        [[nodiscard]] std::optional<QString> rating(qsizetype i) const;
        [[nodiscard]] QString title(qsizetype i) const;
        // The programme on at ms, and the first starting after ms (what nowFor and nextFor give).
        [[nodiscard]] std::optional<qsizetype> indexOnAt(qint64 ms) const;
        [[nodiscard]] std::optional<qsizetype> indexNextAfter(qint64 ms) const;
        [[nodiscard]] const_iterator begin() const { return {this, 0}; }
        [[nodiscard]] const_iterator end() const { return {this, m_size}; }

    private:
        friend class EpgIndex;
        Programmes(std::shared_ptr<const EpgIndexData> data, qsizetype begin, qsizetype size)
            : m_data(std::move(data)), m_begin(begin), m_size(size)
        {
        }
        [[nodiscard]] const EpgRow &row(qsizetype i) const;
        std::shared_ptr<const EpgIndexData> m_data;  // views keep the storage alive
        qsizetype m_begin = 0;
        qsizetype m_size = 0;
    };

    // The map from guide channel id to its programmes, in order of first appearance in the feed.
    class ChannelMap
    {
    public:
        class const_iterator
        {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = std::pair<QString, Programmes>;
            using difference_type = qsizetype;
            using pointer = void;
            using reference = value_type;

            const_iterator(const ChannelMap *map, qsizetype i) : m_map(map), m_i(i) {}
            value_type operator*() const { return {m_map->keyAt(m_i), m_map->valueAt(m_i)}; }
            const_iterator &operator++() { ++m_i; return *this; }
            const_iterator operator++(int) { auto old = *this; ++m_i; return old; }
            bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

        private:
            const ChannelMap *m_map;
            qsizetype m_i;
        };

        [[nodiscard]] qsizetype size() const;
        [[nodiscard]] bool isEmpty() const { return size() == 0; }
        [[nodiscard]] bool contains(const QString &channelId) const;
        // The channel's programmes; an empty list for an id the index lacks.
        [[nodiscard]] Programmes value(const QString &channelId) const;
        [[nodiscard]] QString keyAt(qsizetype i) const;
        [[nodiscard]] Programmes valueAt(qsizetype i) const;
        [[nodiscard]] QStringList keys() const;
        [[nodiscard]] const_iterator begin() const { return {this, 0}; }
        [[nodiscard]] const_iterator end() const { return {this, size()}; }

    private:
        friend class EpgIndex;
        explicit ChannelMap(std::shared_ptr<const EpgIndexData> data) : m_data(std::move(data)) {}
        std::shared_ptr<const EpgIndexData> m_data;
    };

    EpgIndex();  // the empty index
    explicit EpgIndex(std::shared_ptr<const EpgIndexData> data);
    [[nodiscard]] static const EpgIndex &empty();
    // The empty index of a guide that failed to load, with why (redacted), so a screen can say it.
    [[nodiscard]] static EpgIndex failed(QString reason);

    [[nodiscard]] ChannelMap byChannel() const { return ChannelMap(m_data); }
    [[nodiscard]] bool isEmpty() const;
    // Why the guide is empty when its load failed; nothing for a guide that loaded (even empty).
    [[nodiscard]] const std::optional<QString> &failure() const { return m_failure; }

    // What is on at the current time (read once per call), or at `now`.
    [[nodiscard]] std::optional<EpgProgramme> nowFor(const std::optional<QString> &channelId) const;
    [[nodiscard]] std::optional<EpgProgramme> nowFor(const std::optional<QString> &channelId,
                                                     const QDateTime &now) const;
    // The first programme starting after now; gaps are not bridged through the programme on now.
    [[nodiscard]] std::optional<EpgProgramme> nextFor(const std::optional<QString> &channelId) const;
    [[nodiscard]] std::optional<EpgProgramme> nextFor(const std::optional<QString> &channelId,
                                                      const QDateTime &now) const;

    [[nodiscard]] qsizetype programmeCount() const;
    // What the index holds in memory, roughly, in bytes.
    [[nodiscard]] qsizetype memoryBytes() const;
    // True when both share one storage (copies of one index, or two empty indexes).
    [[nodiscard]] bool sharesStorageWith(const EpgIndex &other) const { return m_data == other.m_data; }

private:
    std::shared_ptr<const EpgIndexData> m_data;
    std::optional<QString> m_failure;
};

}  // namespace velmora
