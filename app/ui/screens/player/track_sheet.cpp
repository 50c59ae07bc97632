/*
 * Turns the media's audio and subtitle entries into two tabs of single-choice rows, and turns a
 * row's value back into an entry. The constructor runs buildList once for each kind; a row stores
 * its kind and id, and closeSheetOnChoice ends the sheet with that pair. The static pickOf decodes
 * the pair against a track list given by its caller, so it needs no live sheet.
 */
#include "ui/screens/player/track_sheet.h"

#include "data/player/player_control_rules.h"
#include "ui/screens/player/sheet_list.h"

#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The radio mark in front of each track: a filled dot in the accent for the chosen one, an empty ring
// for the others, so the two never look alike in either theme.
QIcon choiceMark(bool chosen, const QPalette &palette, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette.color(QPalette::Highlight);
    QColor ring = palette.color(QPalette::Text);
    ring.setAlphaF(0.6);
    // At size 20 the pen is 2, the ring's box runs from 2 to 18 and the dot is inset by 4 on each
    // side, so 8 wide. At size 12 the pen stays at 1.5 instead of 1.2, which keeps a small ring
    // visible.
    const qreal pen = std::max(1.5, size / 10.0);
    const QRectF outer = QRectF(0, 0, size, size).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(chosen ? accent : ring, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(outer);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        const qreal inset = outer.width() / 4;
        painter.drawEllipse(outer.adjusted(inset, inset, -inset, -inset));
    }
    return QIcon(pixmap);
}

}  // namespace

QString trackTabTitle(TrackKind kind, qsizetype count)
{
    const QString name = kind == TrackKind::audio ? QStringLiteral("Audio") : QStringLiteral("Subtitles");
    return name + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

TrackSheet::TrackSheet(const MediaTracks &tracks, const CurrentTracks &current, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("trackSheet"));
    m_tabs->setObjectName(QStringLiteral("trackTabs"));
    m_audio = buildList(TrackKind::audio, tracks.audio, current.audio);
    m_subtitle = buildList(TrackKind::subtitle, tracks.subtitle, current.subtitle);
    m_tabs->addTab(m_audio, trackTabTitle(TrackKind::audio, tracks.audio.size()));
    m_tabs->addTab(m_subtitle, trackTabTitle(TrackKind::subtitle, tracks.subtitle.size()));
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_tabs);
}

QListWidget *TrackSheet::list(TrackKind kind) const
{
    return kind == TrackKind::audio ? m_audio : m_subtitle;
}

QListWidget *TrackSheet::buildList(TrackKind kind, const QList<MediaTrack> &entries, const MediaTrack &current)
{
    // Made without a parent; addTab in the constructor hands it to the tab widget.
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("trackList"));
    const int markSize = list->fontMetrics().height();
    list->setIconSize(QSize(markSize, markSize));
    const QIcon chosenMark = choiceMark(true, list->palette(), markSize);
    const QIcon otherMark = choiceMark(false, list->palette(), markSize);
    for (const MediaTrack &entry : entries) {
        // Ids alone decide the mark: when none equals current.id, no row is marked or made current
        // here.
        const bool chosen = entry.id == current.id;
        auto *row = new QListWidgetItem(chosen ? chosenMark : otherMark, trackLabel(entry), list);
        // pickOf reads these two by position, kind first and then id, so both places must change
        // together.
        row->setData(Qt::UserRole, QVariantList{static_cast<int>(kind), entry.id});
        row->setData(kChosenRole, chosen);
        row->setData(Qt::AccessibleDescriptionRole, chosen ? QStringLiteral("Selected") : QString());
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (chosen)
            list->setCurrentItem(row);
    }
    spaceSheetRows(list);
    closeSheetOnChoice(list, this);
    return list;
}

std::optional<TrackPick> TrackSheet::pickOf(const MediaTracks &tracks, const QVariant &result)
{
    const QVariantList parts = result.toList();
    // An invalid QVariant converts to an empty list, so a sheet that ended without a choice stops
    // here.
    if (parts.size() != 2)
        return std::nullopt;
    const auto kind = static_cast<TrackKind>(parts[0].toInt());
    const QString id = parts[1].toString();
    // The id is looked up in the tracks the caller passes, so an entry that is no longer among
    // them gives no pick.
    for (const MediaTrack &entry : kind == TrackKind::audio ? tracks.audio : tracks.subtitle) {
        if (entry.id == id)
            return TrackPick{kind, entry};
    }
    return std::nullopt;
}

}  // namespace velmora
