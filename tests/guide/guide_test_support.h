#pragma once

// Small XMLTV feeds for the guide tests, and a fixed time zone so local times are the same everywhere.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdlib>
#include <ctime>

namespace velmora::test {

inline void pinTimeZone()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

inline QByteArray feed(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + body + "\n</tv>\n";
}

inline QByteArray programme(const QByteArray &channel, const QByteArray &start, const QByteArray &stop,
                            const QByteArray &children = "<title>x</title>")
{
    return "<programme start=\"" + start + "\" stop=\"" + stop + "\" channel=\"" + channel + "\">" + children
        + "</programme>\n";
}

// The guide tests' "now": 18:00 UTC on 5 March 2025.
inline const QDateTime kGuideNow(QDate(2025, 3, 5), QTime(18, 0), Qt::UTC);

// An XMLTV time that many seconds from kGuideNow.
inline QByteArray guideStamp(qint64 secondsFromNow)
{
    return kGuideNow.addSecs(secondsFromNow).toString(u"yyyyMMddhhmmss").toLatin1() + " +0000";
}

// A half-hour programme that starts that many seconds from kGuideNow, with an age rating when one is given.
inline QByteArray halfHourShow(const QByteArray &channel, qint64 startFromNow, const QByteArray &title,
                               const QByteArray &rating = {})
{
    const QByteArray ratingElement = rating.isEmpty() ? QByteArray() : "<rating><value>" + rating + "</value></rating>";
    return programme(channel, guideStamp(startFromNow), guideStamp(startFromNow + 1800),
                     "<title>" + title + "</title>" + ratingElement);
}

}  // namespace velmora::test
