#include "data/live/live_lists_background.h"

#include "data/entry_limit.h"
#include "data/live/m3u_parser.h"
#include "platform/background.h"

namespace velmora {

QCoro::Task<LineUp> playlistChannelsInBackground(QByteArray playlist, QString providerId)
{
    // Named: GCC 12 mishandles some temporaries inside a co_await expression.
    auto work = [playlist = std::move(playlist), providerId = std::move(providerId)] {
        // Counted before anything is made, so a playlist past the limit costs no more than its text.
        if (M3uParser::countEntries(QByteArrayView(playlist)) > kMaxLineupEntries)
            throw TooManyEntries(QStringLiteral("The playlist"), kMaxLineupEntries, QStringLiteral("entries"));
        return M3uParser::lineUp(QByteArrayView(playlist), providerId);
    };
    co_return co_await runInBackground("m3u playlist", std::move(work));
}

namespace xtream {

QCoro::Task<CategoryNames> categoryNamesInBackground(QByteArray body)
{
    auto work = [body = std::move(body)]() mutable { return categoryNamesFromReply(std::move(body)); };
    co_return co_await runInBackground("xtream categories", std::move(work));
}

QCoro::Task<LineUp> liveChannelsInBackground(QByteArray body, CategoryNames categoryNames,
                                             QString providerId, XtreamCredentials credentials)
{
    auto work = [body = std::move(body), categoryNames = std::move(categoryNames), providerId = std::move(providerId),
                 credentials = std::move(credentials)]() mutable {
        return liveChannelsFromReply(std::move(body), categoryNames, providerId, credentials);
    };
    co_return co_await runInBackground("xtream live streams", std::move(work));
}

}  // namespace xtream

}  // namespace velmora
