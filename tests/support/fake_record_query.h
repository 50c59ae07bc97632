#pragma once

// The record API's list query as the fake account server reads it: a filter of comparisons
// (field op literal) joined with && and ||, with parentheses, and a sort of one or more fields with "-"
// for descending. Numbers compare numerically, texts lexically; a missing field reads as empty text.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora::test {

class RecordFilter
{
public:
    // None when the text does not follow the grammar; an empty text matches every record.
    [[nodiscard]] static std::optional<RecordFilter> parse(const QString &text);
    [[nodiscard]] bool matches(const QJsonObject &record) const;
    // The field names it compares, in the order written.
    [[nodiscard]] QStringList fields() const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;   // null: matches everything
};

class RecordSort
{
public:
    // None when a field name is not an identifier; an empty text keeps creation order.
    [[nodiscard]] static std::optional<RecordSort> parse(const QString &text);
    // Stable: records that compare equal keep their order.
    void apply(QList<QJsonObject> &records) const;
    // The field names it sorts by.
    [[nodiscard]] QStringList fields() const;

private:
    struct Key
    {
        QString field;
        bool descending = false;
    };
    QList<Key> m_keys;
};

}  // namespace velmora::test
