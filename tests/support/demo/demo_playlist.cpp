/*
 * Writes a line-up as M3U text in UTF-8. The two public functions share one loop over the channels
 * and differ in the header line and in the callback that builds a channel's stream URL. The
 * callback runs only during the call, so it may capture its caller's arguments by reference.
 */
#include "demo_playlist.h"

#include <functional>

namespace velmora::demo {

namespace {

// A double quote inside the value would end the attribute early, so it becomes an apostrophe.
QString attribute(const QString &value)
{
    QString text = value;
    return text.replace(u'"', u'\'');
}

QByteArray playlist(const DemoLineup &lineup, const QString &header, const QString &baseUrl,
                    const std::function<QString(const DemoChannel &, qsizetype)> &urlOf)
{
    QString out = header + u'\n';
    for (qsizetype i = 0; i < lineup.channels.size(); ++i) {
        const DemoChannel &channel = lineup.channels[i];
        // One arg call with both values replaces in a single pass, so a "%2" inside the first
        // value stays as text.
        out += QStringLiteral("#EXTINF:-1 tvg-id=\"%1\" tvg-name=\"%2\"").arg(channel.epgId, attribute(channel.name));
        if (channel.hasLogo)
            out += QStringLiteral(" tvg-logo=\"%1/logos/%2.png\"").arg(baseUrl).arg(channel.streamId);
        out += QStringLiteral(" group-title=\"%1\",%2\n").arg(attribute(lineup.categoryName(channel.categoryId)),
                                                          channel.name);
        out += urlOf(channel, i) + u'\n';
    }
    return out.toUtf8();
}

}  // namespace

QByteArray plainPlaylist(const DemoLineup &lineup, const QString &baseUrl)
{
    return playlist(lineup, QStringLiteral("#EXTM3U url-tvg=\"%1/epg.xml\"").arg(baseUrl), baseUrl,
                    [&](const DemoChannel &channel, qsizetype index) {
                        // The position decides the kind: index 0 gets HLS, index 1 MPEG-TS, so
                        // reordering the line-up changes which channel has which.
                        return index % 2 == 0
                            ? QStringLiteral("%1/hls/%2/index.m3u8").arg(baseUrl).arg(channel.streamId)
                            : QStringLiteral("%1/stream/%2.ts").arg(baseUrl).arg(channel.streamId);
                    });
}

QByteArray accountPlaylist(const DemoLineup &lineup, const QString &baseUrl, const QString &username,
                           const QString &password)
{
    return playlist(lineup, QStringLiteral("#EXTM3U"), baseUrl, [&](const DemoChannel &channel, qsizetype) {
        return QStringLiteral("%1/live/%2/%3/%4.ts").arg(baseUrl, username, password).arg(channel.streamId);
    });
}

}  // namespace velmora::demo
