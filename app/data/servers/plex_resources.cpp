/*
 * Reads the resources XML in one forward pass and turns Device elements into server entries. A
 * depth counter and a stack of open devices tie each Connection to the Device directly around it,
 * and finish() decides at the closing tag whether the device becomes an entry. Entries therefore
 * follow the order in which devices close. If the XML proves malformed, the ones already collected
 * are discarded with the throw.
 */
#include "data/servers/plex_resources.h"

#include "platform/errors.h"

#include <QXmlStreamReader>

#include <vector>

namespace velmora::plex {

namespace {

struct OpenDevice
{
    QString name;
    QString machineId;
    QString accessToken;
    bool providesServer = false;
    QString remoteHttps;
    QString first;
    qsizetype depth = 0;   // of the Device element
};

void finish(const OpenDevice &device, QList<PlexServerEntry> &servers)
{
    // With an http connection, a local https one and an https one marked local="0", in that order,
    // the third is used; without the third, the first is.
    const QString uri = device.remoteHttps.isEmpty() ? device.first : device.remoteHttps;
    // A device that misses one of these is skipped silently, while an empty name or access token
    // does not keep it out.
    if (device.providesServer && !uri.isEmpty() && !device.machineId.isEmpty())
        servers.append({uri, device.machineId, device.name, device.accessToken});
}

}  // namespace

QList<PlexServerEntry> serversFromResources(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<PlexServerEntry> servers;
    std::vector<OpenDevice> open;   // a Device may, in principle, hold another
    qsizetype depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("Device")) {
                OpenDevice device;
                // "Plex" stands in only for an absent attribute; name="" stays empty.
                device.name = attributes.hasAttribute(QLatin1String("name"))
                                  ? attributes.value(QLatin1String("name")).toString()
                                  : QStringLiteral("Plex");
                device.machineId = attributes.value(QLatin1String("clientIdentifier")).toString();
                device.accessToken = attributes.value(QLatin1String("accessToken")).toString().trimmed();
                // A substring test, so a list such as "client,server" counts too.
                device.providesServer = attributes.value(QLatin1String("provides")).contains(QLatin1String("server"));
                device.depth = depth;
                open.push_back(std::move(device));
            } else if (reader.name() == QLatin1String("Connection") && !open.empty()
                       && open.back().depth == depth - 1 && attributes.hasAttribute(QLatin1String("uri"))) {
                OpenDevice &device = open.back();
                const QString uri = attributes.value(QLatin1String("uri")).toString();
                // An empty uri leaves this field empty, so the next connection can still fill it.
                if (device.first.isEmpty())
                    device.first = uri;
                if (device.remoteHttps.isEmpty() && uri.startsWith(QLatin1String("https://"))
                    && attributes.value(QLatin1String("local")) == QLatin1String("0"))
                    device.remoteHttps = uri;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth is lowered only after this test, because an end tag must be compared at
            // the depth its start tag had. A Device opened at depth 2 closes at 2, and its own
            // Connections sit at 3.
            if (!open.empty() && open.back().depth == depth) {
                finish(open.back(), servers);
                open.pop_back();
            }
            --depth;
        }
    }
    // atEnd() also turns true on a parse error, so the loop ends the same way for good and bad
    // input and the difference shows only here.
    if (reader.hasError())
        throw Exception(QStringLiteral("The Plex server list is not well-formed XML (line %1, column %2): %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString()));
    return servers;
}

}  // namespace velmora::plex
