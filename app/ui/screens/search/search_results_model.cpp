/*
 * Serves the search page's rows to a Qt list view as one flat list. The rows are replaced whole
 * through a model reset, so the view's indexes do not survive an update and the page finds its
 * place again by key. Hit rows are built by a static helper and carry an index into the page's own
 * list of hits.
 */
#include "ui/screens/search/search_results_model.h"

namespace velmora {

SearchResultsModel::SearchResultsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SearchResultsModel::setRows(QList<ResultRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Headings and dividers are passed over: with a heading at row 0 and a hit below it, the answer is
// 1.
int SearchResultsModel::firstChoosable() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const ResultRowKind kind = m_rows.at(i).kind;
        if (kind == ResultRowKind::hit || kind == ResultRowKind::recent)
            return i;
    }
    return -1;
}

int SearchResultsModel::rowOfKey(const QString &key) const
{
    // The page gives recent searches, headings and dividers no key, so an empty key would match
    // the first of them.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ResultRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return row.title;
    case Qt::AccessibleTextRole: return row.subtitle.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.subtitle;
    case RowKindRole: return int(row.kind);
    case SubtitleRole: return row.subtitle;
    case ImageRole: return row.image;
    case HitKindRole: return int(row.hitKind);
    case HitIndexRole: return qlonglong(row.hitIndex);
    case YearRole: return row.year ? QVariant(*row.year) : QVariant();
    default: return {};
    }
}

// Headings and dividers get no flags at all, so neither the keyboard nor the mouse can choose
// them.
Qt::ItemFlags SearchResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ResultRowKind kind = m_rows.at(index.row()).kind;
    if (kind == ResultRowKind::heading || kind == ResultRowKind::divider)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

ResultRow SearchResultsModel::hitRow(const SearchHit &hit, qsizetype index, const QString &section)
{
    QString id;
    if (hit.channel)
        id = hit.channel->id;
    else if (hit.film)
        id = hit.film->id;
    else if (hit.series)
        id = hit.series->id;
    // A hit without an id is told apart by its title.
    if (id.isEmpty())
        id = hit.title;
    // The key joins section, kind, provider and id: channel 7 of provider p1 gives "smart|k|p1|7"
    // among the smart matches and "|k|p1|7" among the plain hits, k being the kind's number. The
    // two rows may stand in the list together.
    const QString provider = hit.provider ? hit.provider->id : QString();
    return ResultRow{.kind = ResultRowKind::hit,
                     .title = hit.title,
                     .subtitle = hitSubtitle(hit),
                     .image = hit.image && !hit.image->isEmpty() ? QUrl(*hit.image) : QUrl(),
                     .year = hit.year,
                     .hitKind = hit.kind,
                     .hitIndex = index,
                     .key = section + QLatin1Char('|') + QString::number(int(hit.kind)) + QLatin1Char('|') + provider
                            + QLatin1Char('|') + id};
}

}  // namespace velmora
