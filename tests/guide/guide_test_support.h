#pragma once

// Small XMLTV feeds for the guide tests, and a fixed time zone so local times are the same everywhere.

#include <QByteArray>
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

}  // namespace velmora::test
