#include "data/player/track_choice.h"

namespace velmora {

namespace {

QString normalized(const std::optional<QString> &text)
{
    return text ? text->trimmed().toLower() : QString();
}

// The override's language when it has one, else the preference's.
QString languageFor(const std::optional<QString> &overridden, const QString &preferred)
{
    const QString own = normalized(overridden);
    return own.isEmpty() ? normalized(preferred) : own;
}

std::optional<QString> firstMatching(const QList<MediaTrack> &list, const QString &language)
{
    for (const MediaTrack &track : list) {
        const QString tag = track.language ? track.language->toLower() : QString();
        if (!tag.isEmpty() && tag.startsWith(language))
            return track.id;
    }
    return std::nullopt;
}

// Nothing to do when the list has only its pseudo-entries' worth or the current track already speaks it.
std::optional<QString> choose(const QList<MediaTrack> &list, const MediaTrack &current, const QString &language)
{
    if (language.isEmpty() || list.size() <= 1 || normalized(current.language) == language)
        return std::nullopt;
    return firstMatching(list, language);
}

}  // namespace

TrackChoice chooseTracks(const MediaTracks &tracks, const CurrentTracks &current, const QString &audioPref,
                         const QString &subtitlePref, const std::optional<ChannelTrackOverride> &override)
{
    TrackChoice choice;
    const std::optional<QString> none;
    choice.audioId = choose(tracks.audio, current.audio, languageFor(override ? override->a : none, audioPref));
    const QString subtitle = languageFor(override ? override->s : none, subtitlePref);
    if (subtitle == QLatin1String("off"))
        choice.subtitleId = MediaTrack::offTrack().id;
    else
        choice.subtitleId = choose(tracks.subtitle, current.subtitle, subtitle);
    return choice;
}

}  // namespace velmora
