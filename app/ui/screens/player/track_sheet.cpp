#include "ui/screens/player/track_sheet.h"

#include "data/player/player_control_rules.h"
#include "ui/screens/player/sheet_list.h"

#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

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
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("trackList"));
    for (const MediaTrack &entry : entries) {
        auto *row = new QListWidgetItem(trackLabel(entry), list);
        row->setData(Qt::UserRole, QVariantList{static_cast<int>(kind), entry.id});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(entry.id == current.id ? Qt::Checked : Qt::Unchecked);
        if (entry.id == current.id)
            list->setCurrentItem(row);
    }
    spaceSheetRows(list);
    closeSheetOnChoice(list, this);
    return list;
}

std::optional<TrackPick> TrackSheet::pickOf(const MediaTracks &tracks, const QVariant &result)
{
    const QVariantList parts = result.toList();
    if (parts.size() != 2)
        return std::nullopt;
    const auto kind = static_cast<TrackKind>(parts[0].toInt());
    const QString id = parts[1].toString();
    for (const MediaTrack &entry : kind == TrackKind::audio ? tracks.audio : tracks.subtitle) {
        if (entry.id == id)
            return TrackPick{kind, entry};
    }
    return std::nullopt;
}

}  // namespace velmora
