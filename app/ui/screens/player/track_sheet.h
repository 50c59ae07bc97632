#pragma once

// The content of the track sheet: two tabs, Audio and Subtitles, each a single-choice list of the media's
// entries (Auto and Off included) with the current one marked. It shows the lists as they were when it
// opened; a choice closes its sheet with the pick.

#include "platform/media/media_track.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QListWidget;
class QTabWidget;

namespace velmora {

enum class TrackKind { audio, subtitle };

struct TrackPick
{
    TrackKind kind;
    MediaTrack track;
};

// "Audio (4)", "Subtitles (2)": the entry count, Auto and Off included.
[[nodiscard]] QString trackTabTitle(TrackKind kind, qsizetype count);

class TrackSheet : public QWidget
{
    Q_OBJECT
public:
    TrackSheet(const MediaTracks &tracks, const CurrentTracks &current, QWidget *parent = nullptr);

    // The sheet's result as the first entry of tracks with the chosen id; none when it ended without one.
    [[nodiscard]] static std::optional<TrackPick> pickOf(const MediaTracks &tracks, const QVariant &result);

    // A row's data under this role: whether it is the track playing now.
    static constexpr int kChosenRole = Qt::UserRole + 1;

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    [[nodiscard]] QListWidget *list(TrackKind kind) const;

private:
    QListWidget *buildList(TrackKind kind, const QList<MediaTrack> &entries, const MediaTrack &current);

    QTabWidget *m_tabs;
    QListWidget *m_audio;
    QListWidget *m_subtitle;
};

}  // namespace velmora
