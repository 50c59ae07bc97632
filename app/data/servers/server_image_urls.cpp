/*
 * Builds image URLs by joining stored prefixes and suffixes, without a request. Both Emby methods
 * share one helper for the part after the id, so url() and afterId() cannot drift apart.
 */
#include "data/servers/server_image_urls.h"

#include <QUrl>

#include <algorithm>

namespace velmora {

namespace {

// These are the characters QUrl::toPercentEncoding() leaves alone, so both branches of
// appendUrlComponent() give the same text for them.
bool isUnreserved(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
           || u == u'.' || u == u'_' || u == u'~';
}

constexpr QStringView kEmbyPrimaryImage = u"/Images/Primary?maxWidth=";
constexpr QStringView kEmbyImageQuality = u"&quality=85";

void appendEmbyImageAfterId(QString &url, int maxWidth, const QString &accountSuffix)
{
    url += kEmbyPrimaryImage;
    url += QString::number(maxWidth);
    url += kEmbyImageQuality;
    url += accountSuffix;
}

}  // namespace

void appendUrlComponent(QString &url, QStringView text)
{
    if (std::all_of(text.begin(), text.end(), isUnreserved))
        url += text;
    else
        url += QString::fromLatin1(QUrl::toPercentEncoding(text.toString()));
}

QString EmbyImageUrls::url(QStringView itemId, int maxWidth) const
{
    QString url;
    // The 6 leaves room for the digits of maxWidth; a longer number only makes the string grow
    // again.
    url.reserve(itemsBase.size() + itemId.size() + kEmbyPrimaryImage.size() + 6 + kEmbyImageQuality.size()
                + accountSuffix.size());
    url += itemsBase;
    appendUrlComponent(url, itemId);
    appendEmbyImageAfterId(url, maxWidth, accountSuffix);
    return url;
}

QString EmbyImageUrls::afterId(int maxWidth) const
{
    QString after;
    appendEmbyImageAfterId(after, maxWidth, accountSuffix);
    return after;
}

QString PlexImageUrls::url(QStringView path) const
{
    // Without this, an item that has no image would get the base followed by the token.
    if (path.isEmpty())
        return {};
    // A full address is returned without the token suffix.
    if (path.startsWith(u"http"))
        return path.toString();
    QString url;
    url.reserve(base.size() + path.size() + tokenSuffix.size());
    url += base;
    url += path;
    url += tokenSuffix;
    return url;
}

}  // namespace velmora
