#include "data/catalogue/xtream_catalogue_background.h"

#include "platform/background.h"

namespace velmora::xtream {

QCoro::Task<QList<VodItem>> vodItemsInBackground(QByteArray body, QString providerId)
{
    auto work = [body = std::move(body), providerId = std::move(providerId)]() mutable {
        return vodItemsFromReply(std::move(body), providerId);
    };
    co_return co_await runInBackground("xtream films", std::move(work));
}

QCoro::Task<QList<SeriesItem>> seriesItemsInBackground(QByteArray body, QString providerId)
{
    auto work = [body = std::move(body), providerId = std::move(providerId)]() mutable {
        return seriesItemsFromReply(std::move(body), providerId);
    };
    co_return co_await runInBackground("xtream series", std::move(work));
}

QCoro::Task<SeriesDetail> seriesDetailInBackground(QByteArray body)
{
    auto work = [body = std::move(body)]() mutable { return seriesDetailFromReply(std::move(body)); };
    co_return co_await runInBackground("xtream series info", std::move(work));
}

}  // namespace velmora::xtream
