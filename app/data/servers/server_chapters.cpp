/*
 * Fetches an item's chapters through an EmbyJellyfinClient built for the call, then copies each
 * mark's name and start time, in order, into a Chapter.
 */
#include "data/servers/server_chapters.h"

#include "data/servers/emby_jellyfin_client.h"
#include "data/sources/iptv_provider.h"

namespace velmora {

QCoro::Task<QList<Chapter>> ServerChapters::chapters(IptvProviderPtr server, QString itemId, CancelToken cancel)
{
    // The provider is dereferenced below, so a null one ends here.
    if (!server)
        co_return QList<Chapter>{};
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*server);
    const QList<EmbyChapter> marks = co_await client.chapters(std::move(itemId), std::move(cancel));
    QList<Chapter> chapters;
    chapters.reserve(marks.size());
    for (const EmbyChapter &mark : marks)
        chapters.append(Chapter{mark.name, mark.startMs});
    co_return chapters;
}

}  // namespace velmora
