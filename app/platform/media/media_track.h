#pragma once

// Tracks as the media engine reports them. Every list begins with the two pseudo-entries Auto ("auto", the
// engine chooses) and Off ("no", none), followed by the stream's own tracks in the engine's order.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmora {

struct MediaTrack
{
    QString id;                       // "auto", "no" or the engine's id of the track ("1", "2", ...)
    std::optional<QString> title;
    std::optional<QString> language;  // as tagged in the stream ("eng", "fra", ...)
    QString codec;
    bool isDefault = false;
    bool external = false;

    [[nodiscard]] static MediaTrack withId(QString id)
    {
        MediaTrack track;
        track.id = std::move(id);
        return track;
    }
    [[nodiscard]] static MediaTrack autoTrack() { return withId(QStringLiteral("auto")); }
    [[nodiscard]] static MediaTrack offTrack() { return withId(QStringLiteral("no")); }
    [[nodiscard]] bool isAuto() const { return id == QLatin1String("auto"); }
    [[nodiscard]] bool isOff() const { return id == QLatin1String("no"); }

    bool operator==(const MediaTrack &) const = default;
};

struct MediaTracks
{
    QList<MediaTrack> video{MediaTrack::autoTrack(), MediaTrack::offTrack()};
    QList<MediaTrack> audio{MediaTrack::autoTrack(), MediaTrack::offTrack()};
    QList<MediaTrack> subtitle{MediaTrack::autoTrack(), MediaTrack::offTrack()};

    bool operator==(const MediaTracks &) const = default;
};

// The selection the engine reports for each kind.
struct CurrentTracks
{
    MediaTrack video = MediaTrack::autoTrack();
    MediaTrack audio = MediaTrack::autoTrack();
    MediaTrack subtitle = MediaTrack::autoTrack();

    bool operator==(const CurrentTracks &) const = default;
};

}  // namespace velmora
