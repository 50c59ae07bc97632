/*
 * Turns the node tree that mpv reports for its tracks into lists by kind, each opening with the
 * automatic and off entries that a fresh MediaTracks already holds. The helpers look a key up in
 * an entry's map and check the value's format before reading the union, so a missing or oddly
 * typed field becomes an empty value, not a misread pointer. Text is copied into Qt strings, so
 * the result outlives the node.
 */
#include "platform/media/mpv_track_list.h"

#include <cstring>

namespace velmora::media_detail {

namespace {

// The pointer returned points into map and is good only as long as that node's memory.
const mpv_node *member(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

std::optional<QString> text(const mpv_node &map, const char *key)
{
    const mpv_node *value = member(map, key);
    if (!value || value->format != MPV_FORMAT_STRING || !value->u.string)
        return std::nullopt;
    return QString::fromUtf8(value->u.string);
}

bool flag(const mpv_node &map, const char *key)
{
    const mpv_node *value = member(map, key);
    return value && value->format == MPV_FORMAT_FLAG && value->u.flag != 0;
}

// An integer id 2 becomes "2", the text form that track selection takes.
QString idText(const mpv_node &map)
{
    const mpv_node *value = member(map, "id");
    if (value && value->format == MPV_FORMAT_INT64)
        return QString::number(value->u.int64);
    if (value && value->format == MPV_FORMAT_STRING && value->u.string)
        return QString::fromUtf8(value->u.string);
    return {};
}

}  // namespace

MediaTracks tracksFromNode(const mpv_node &trackList)
{
    MediaTracks tracks;
    if (trackList.format != MPV_FORMAT_NODE_ARRAY || !trackList.u.list)
        return tracks;
    for (int i = 0; i < trackList.u.list->num; ++i) {
        const mpv_node &entry = trackList.u.list->values[i];
        MediaTrack track;
        track.id = idText(entry);
        // Without an id a track could be neither selected nor looked up, so it is left out.
        if (track.id.isEmpty())
            continue;
        track.title = text(entry, "title");
        track.language = text(entry, "lang");
        track.codec = text(entry, "codec").value_or(QString());
        track.isDefault = flag(entry, "default");
        track.external = flag(entry, "external");
        const QString type = text(entry, "type").value_or(QString());
        if (type == QLatin1String("video"))
            tracks.video.append(track);
        else if (type == QLatin1String("audio"))
            tracks.audio.append(track);
        else if (type == QLatin1String("sub"))
            tracks.subtitle.append(track);
    }
    return tracks;
}

MediaTrack trackById(const QList<MediaTrack> &list, const QString &id)
{
    for (const MediaTrack &track : list)
        if (track.id == id)
            return track;
    // With "auto", "no" and "1" in the list, asking for "3" gives a track with only its id set.
    return MediaTrack::withId(id);
}

}  // namespace velmora::media_detail
