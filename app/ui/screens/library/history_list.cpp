#include "ui/screens/library/history_list.h"

#include "ui/screens/library/history_texts.h"
#include "ui/models/delegate_painting.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/library_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kHistoryRowHeight = rowAvatar + space3 * 2;

LineGlyph actionGlyph(const QString &action)
{
    if (action == QLatin1String("start"))
        return LineGlyph::play;
    if (action == QLatin1String("pause"))
        return LineGlyph::pause;
    if (action == QLatin1String("stop"))
        return LineGlyph::stop;
    if (action == QLatin1String("heartbeat"))
        return LineGlyph::heart;
    return LineGlyph::film;
}


}  // namespace

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void HistoryListModel::setRecords(QList<QJsonObject> records, QDateTime now)
{
    beginResetModel();
    m_records = std::move(records);
    m_now = std::move(now);
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const QJsonObject &record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return history_row::title(record);
    case SubtitleRole: return history_row::subtitle(record, m_now);
    case ActionRole: return record.value(QLatin1String("action")).toString();
    case ProgressRole: {
        const qint64 duration = history_row::durationMs(record);
        if (duration < 1)
            return -1.0;
        return std::clamp(double(history_row::positionMs(record)) / double(duration), 0.0, 1.0);
    }
    default: return {};
    }
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : columnNarrow, kHistoryRowHeight);
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = windowThemeOf(option.widget);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0) {
        painter->setPen(QPen(theme.scheme.outlineVariant, 1));
        painter->drawLine(QPointF(row.left(), row.top() + 0.5), QPointF(row.right(), row.top() + 0.5));
    }
    const QRectF circle(row.left() + space4, row.center().y() - rowAvatar / 2.0, rowAvatar, rowAvatar);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawEllipse(circle);
    const QRectF icon(circle.center() - QPointF(historyIcon / 2.0, historyIcon / 2.0), QSizeF(historyIcon, historyIcon));
    painter->drawPixmap(icon.toRect(), lineIcon(actionGlyph(index.data(HistoryListModel::ActionRole).toString()),
                                                theme.scheme.primary).pixmap(historyIcon, historyIcon));

    const double progress = index.data(HistoryListModel::ProgressRole).toDouble();
    const int right = row.right() - space4 - (progress >= 0 ? historyProgressWidth + space3 : 0);
    const int left = int(circle.right()) + space3;
    const QFont titleFont = pixelFont(option.font, textBody, QFont::DemiBold);
    const QFont lineFont = pixelFont(option.font, textCaption);
    const QFontMetrics titleMetrics(titleFont), lineMetrics(lineFont);
    const int top = row.center().y() - (titleMetrics.height() + lineMetrics.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(theme.scheme.onSurface);
    painter->drawText(QRect(left, top, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, right - left));
    painter->setFont(lineFont);
    painter->setPen(theme.scheme.onSurfaceVariant);
    painter->drawText(QRect(left, top + titleMetrics.height(), right - left, lineMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(index.data(HistoryListModel::SubtitleRole).toString(), Qt::ElideRight,
                                             right - left));
    if (progress >= 0) {
        const QRectF track(row.right() - space4 - historyProgressWidth, row.center().y() - thinBar / 2.0,
                           historyProgressWidth, thinBar);
        painter->setBrush(theme.scheme.surfaceContainerHigh);
        painter->drawRoundedRect(track, thinBar / 2.0, thinBar / 2.0);
        painter->setBrush(theme.scheme.primary);
        painter->drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * progress, thinBar)), thinBar / 2.0,
                                 thinBar / 2.0);
    }
    painter->restore();
}

}  // namespace velmora
