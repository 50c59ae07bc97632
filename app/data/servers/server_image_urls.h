#pragma once

// Image URLs of Emby, Jellyfin and Plex items, taken from a client once per list: a list of thousands of
// items builds its URLs without asking the client, and on a worker, where the client's process-wide state
// (account token, LAN probe) must not be read.

#include <QString>
#include <QStringView>

namespace velmora {

struct EmbyImageUrls
{
    QString itemsBase;  // the byte base and "/Items/"
    QString accountSuffix;  // "&_pbauth=..." or empty

    // <base>/Items/<id>/Images/Primary?maxWidth=<width>&quality=85, then the account suffix.
    [[nodiscard]] QString url(QStringView itemId, int maxWidth) const;
    // What url() puts after the id, for lists that write many addresses into their records' own texts.
    [[nodiscard]] QString afterId(int maxWidth) const;
};

struct PlexImageUrls
{
    QString base;  // the server URL as stored
    QString tokenSuffix;  // "?X-Plex-Token=" and the token

    // Empty for an empty path, the path itself when it begins with "http", else base, path, token suffix.
    [[nodiscard]] QString url(QStringView path) const;
};

// Appends text as one URL component, without a temporary when nothing needs encoding (server ids do not).
void appendUrlComponent(QString &url, QStringView text);

}  // namespace velmora
