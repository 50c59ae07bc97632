/*
 * Writes one XMLTV document in two passes over the line-up: first the channel elements, then each
 * channel's programmes. Both passes skip channels without a guide id, so no programme refers to an
 * undeclared channel. The schedule is computed from the line-up and the given time alone, with no
 * randomness, so calls within the same half hour return the same guide.
 */
#include "demo_guide.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <array>

namespace velmora::demo {

namespace {

// Titles by group, in the order of the small line-up's groups.
const std::array<QStringList, 8> kTitles = {{
    {"Morning Briefing", "World Today", "The Markets Hour", "Newsroom Live", "Evening Headlines",
     "Late Edition"},
    {"Match Day Live", "Goals & Glory", "Grand Prix Weekend", "Tennis Finals", "The Sports Desk"},
    {"The Long Road Home", "Midnight Express", "A Summer in Lisbon", "Stolen Hours", "The Last Lighthouse"},
    {"Space Pups", "The Busy Garden", "Robot Friends", "Story Corner", "Dino Detectives"},
    {"Planet Oceans", "Secrets of the Pharaohs", "Wild Mountains", "Engineering Giants", "Night Sky"},
    {"Top 40 Countdown", "Unplugged Sessions", "Jazz at Nine", "Club Mix", "Video Vault"},
    {"The Great Bake", "Quiz Masters", "Family Fortunes", "Sunday Drama: The Inheritance",
     "Comedy Tonight"},
    {"Local News", "Weather Watch", "Council Live", "Around the Valley", "Traffic & Travel"},
}};

// The offset is written as fixed text, so the time has to be converted to UTC first.
QString xmltvTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

// The attributes come before the child elements because the stream writer accepts them only
// straight after a start tag. It also escapes the text, which titles such as "Goals & Glory" need.
void writeProgramme(QXmlStreamWriter &xml, const QString &channel, const QDateTime &start, const QDateTime &stop,
                    const QString &title, const QString &description, const QString &group)
{
    xml.writeStartElement(QStringLiteral("programme"));
    xml.writeAttribute(QStringLiteral("start"), xmltvTime(start));
    xml.writeAttribute(QStringLiteral("stop"), xmltvTime(stop));
    xml.writeAttribute(QStringLiteral("channel"), channel);
    const auto english = [&xml](const QString &name, const QString &text) {
        xml.writeStartElement(name);
        xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("en"));
        xml.writeCharacters(text);
        xml.writeEndElement();
    };
    english(QStringLiteral("title"), title);
    english(QStringLiteral("desc"), description);
    english(QStringLiteral("category"), group);
    xml.writeEndElement();
}

}  // namespace

QByteArray guideXml(const DemoLineup &lineup, const QString &baseUrl, const QDateTime &now)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("tv"));
    xml.writeAttribute(QStringLiteral("generator-info-name"), QStringLiteral("Velmorane demo server"));
    for (const DemoChannel &channel : lineup.channels) {
        if (channel.epgId.isEmpty())
            continue;
        xml.writeStartElement(QStringLiteral("channel"));
        xml.writeAttribute(QStringLiteral("id"), channel.epgId);
        xml.writeTextElement(QStringLiteral("display-name"), channel.name);
        if (channel.hasLogo) {
            xml.writeEmptyElement(QStringLiteral("icon"));
            xml.writeAttribute(QStringLiteral("src"), baseUrl + QStringLiteral("/logos/%1.png").arg(channel.streamId));
        }
        xml.writeEndElement();
    }

    // Half-hour aligned, so programmes start on the clock like real schedules.
    const qint64 halfHour = 30 * 60;
    // Integer division drops the part of the half hour already gone. At 14:47 UTC the current slot
    // is 14:30, so the guide runs from 08:30 to 08:30 the next day and the special from 14:45 to
    // 15:45.
    const qint64 firstSecs = (now.toSecsSinceEpoch() / halfHour) * halfHour - 12 * halfHour;
    const QDateTime first = QDateTime::fromSecsSinceEpoch(firstSecs, Qt::UTC);
    const QDateTime last = first.addSecs(48 * halfHour);
    // A special on the first channel from a quarter past the current half hour, for an hour: the schedule
    // gives way to it, so a programme it cuts into stops when it starts and resumes when it ends.
    const QDateTime special = first.addSecs(12 * halfHour + 15 * 60);
    const QDateTime specialEnd = special.addSecs(3600);
    int index = 0;
    for (const DemoChannel &channel : lineup.channels) {
        if (channel.epgId.isEmpty())
            continue;
        // Category ids start at 1, and the large line-up has more categories than there are title
        // lists, so the index wraps around: category 9 uses the first list again.
        const QStringList &titles = kTitles[std::size_t((channel.categoryId - 1) % int(kTitles.size()))];
        const QString group = lineup.categoryName(channel.categoryId);
        const bool withSpecial = index == 0;
        // Each channel starts one slot further on than the one before, so neighbouring channels
        // differ in titles and programme lengths.
        int slot = index++;
        for (QDateTime start = first; start < last; ++slot) {
            // Lengths cycle through 30, 60 and 90 minutes. Three programmes fill three hours, so
            // eight such rounds end exactly at the end of the guide, whichever length a channel
            // starts with.
            const QDateTime stop = start.addSecs(halfHour * (1 + slot % 3));
            const QString &title = titles[slot % titles.size()];
            const QString description =
                QStringLiteral("%1 on %2: episode %3.").arg(title, channel.name).arg(slot % 40 + 1);
            if (!withSpecial || stop <= special || start >= specialEnd) {
                writeProgramme(xml, channel.epgId, start, stop, title, description, group);
            } else {
                // Up to three pieces replace an overlapped programme. With the special from 14:45
                // to 15:45, the programme from 14:30 to 15:00 is cut to end at 14:45 and the
                // special follows it; the next one, from 15:00 to 16:00, keeps only 15:45 to
                // 16:00. Only the programme running when the special starts writes it, so it
                // appears once.
                if (start < special)
                    writeProgramme(xml, channel.epgId, start, special, title, description, group);
                if (start <= special && special < stop)
                    writeProgramme(xml, channel.epgId, special, specialEnd, QStringLiteral("Breaking News Special"),
                                   QStringLiteral("Live coverage as the story develops."), group);
                if (stop > specialEnd)
                    writeProgramme(xml, channel.epgId, specialEnd, stop, title, description, group);
            }
            start = stop;
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

}  // namespace velmora::demo
