#pragma once

// Guides and channels for the guide screen's tests: an XMLTV feed written from local times, and Xtream-like
// channels with guide ids, stream ids and archives.

#include "data/channel.h"
#include "data/guide/xmltv_parser.h"

#include <QDateTime>
#include <QList>

namespace velmora::test {

struct GuideEntry
{
    QString channel;  // guide channel id
    QDateTime start;
    QDateTime stop;
    QString title;
    QString desc = {};
    QString rating = {};
};

inline QByteArray xmltvTime(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

inline EpgIndex guideOf(const QList<GuideEntry> &entries)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (const GuideEntry &e : entries) {
        body += "<programme start=\"" + xmltvTime(e.start) + "\" stop=\"" + xmltvTime(e.stop) + "\" channel=\""
            + e.channel.toUtf8() + "\"><title>" + e.title.toHtmlEscaped().toUtf8() + "</title>";
        if (!e.desc.isEmpty())
            body += "<desc>" + e.desc.toHtmlEscaped().toUtf8() + "</desc>";
        if (!e.rating.isEmpty())
            body += "<rating><value>" + e.rating.toHtmlEscaped().toUtf8() + "</value></rating>";
        body += "</programme>\n";
    }
    body += "</tv>\n";
    return parseXmltv(body);
}

inline Channel channelOf(int n, const QString &group = {}, int archiveDays = 7)
{
    Channel c;
    c.id = QStringLiteral("src:%1").arg(n);
    c.providerId = QStringLiteral("src");
    c.name = QStringLiteral("Channel %1").arg(n);
    c.url = QStringLiteral("http://127.0.0.1:1/live/u/p/%1.ts").arg(n);
    if (!group.isNull())
        c.group = group;
    c.streamId = n;
    c.epgChannelId = QStringLiteral("c%1").arg(n);
    c.catchup = true;
    c.archiveDays = archiveDays;
    return c;
}

// 15 December 2025 at 14:37 local time.
inline QDateTime openedAt()
{
    return QDateTime(QDate(2025, 12, 15), QTime(14, 37));
}

// A local time some days from the opening day.
inline QDateTime at(int dayOffset, int h, int m, int s = 0)
{
    return QDateTime(openedAt().date().addDays(dayOffset), QTime(h, m, s));
}

inline EpgProgramme programmeOf(const QDateTime &start, const QDateTime &stop, const QString &title = QStringLiteral("Show"))
{
    return EpgProgramme{start, stop, title, std::nullopt, std::nullopt};
}

}  // namespace velmora::test
