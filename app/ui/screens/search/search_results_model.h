#pragma once

// The rows of the search page's one list: section headings, dividers, hits and recent searches. A row
// knows only what it paints; the page keeps the hits the rows stand for.

#include "ui/screens/search/search_hits.h"

#include <QAbstractListModel>
#include <QList>
#include <QUrl>

namespace velmora {

enum class ResultRowKind { heading, divider, hit, recent };

struct ResultRow
{
    ResultRowKind kind = ResultRowKind::hit;
    QString title = {};
    QString subtitle = {};
    QUrl image = {};
    std::optional<QString> year = {};  // a film's or a series', for the poster look-up
    SearchKind hitKind = SearchKind::channel;
    qsizetype hitIndex = -1;  // the place of a hit in the page's list, -1 for any other row
    QString key = {};         // what the row stands for, the same across lists collected again
};

class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { RowKindRole = Qt::UserRole + 1, SubtitleRole, ImageRole, HitKindRole, HitIndexRole, YearRole };

    explicit SearchResultsModel(QObject *parent = nullptr);

    void setRows(QList<ResultRow> rows);
    [[nodiscard]] const QList<ResultRow> &rows() const { return m_rows; }
    // The first row that can be chosen, or -1.
    [[nodiscard]] int firstChoosable() const;
    // The row of that key, or -1.
    [[nodiscard]] int rowOfKey(const QString &key) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

    // section tells a smart match from the same channel among the plain hits.
    [[nodiscard]] static ResultRow hitRow(const SearchHit &hit, qsizetype index, const QString &section = {});

private:
    QList<ResultRow> m_rows;
};

}  // namespace velmora
