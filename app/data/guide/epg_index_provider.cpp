#include "data/guide/epg_index_provider.h"

#include "data/guide/xmltv_parser.h"
#include "data/live/xtream_credentials.h"
#include "data/sources/providers_notifier.h"
#include "platform/net/http_client.h"

#include <QCoroFuture>

#include <algorithm>

namespace velmora {

namespace {

bool isListed(const SourceList &sources, const IptvProvider *source)
{
    return std::any_of(sources.cbegin(), sources.cend(), [source](const auto &s) { return s.get() == source; });
}

// The guide holds itself so it outlives its watchers, and lets go once a new provider list lacks its
// record: rebuilding the list (sign-in, sync, edit) makes new records, and the old guides must not stay.
void keepWhileListed(const Ref &ref, const IptvProviderPtr &source)
{
    const AsyncValue<SourceList> current = ref.read(providersProvider);
    if (const SourceList *list = current.valueOrNull(); list && !isListed(*list, source.get()))
        return;
    KeepAliveLink hold = ref.keepAlive();
    auto letGoWhenUnlisted = [hold, record = source.get()](const AsyncValue<SourceList> *,
                                                           const AsyncValue<SourceList> &next) mutable {
        if (const SourceList *list = next.valueOrNull(); list && !isListed(*list, record))
            hold.close();
    };
    ref.listen(providersProvider, letGoWhenUnlisted);
}

QCoro::Task<QByteArray> downloadFeed(QString url)
{
    const HttpClient client(
        {.connectTimeout = kGuideConnectTimeout, .receiveTimeout = kGuideReceiveTimeout, .maxBodyBytes = 1'000'000'000});
    const HttpResponse reply = co_await client.get(url);
    co_return reply.body;
}

}  // namespace

QCoro::Task<EpgIndex> loadEpgIndex(Ref ref, IptvProviderPtr source)
{
    keepWhileListed(ref, source);
    if (source->kind != ProviderKind::xtream)
        co_return EpgIndex::empty();
    const QString url = XtreamCredentials::forSource(*source).xmltvUrl();
    QByteArray feed;
    try {
        feed = co_await downloadFeed(url);
    } catch (...) {
        co_return EpgIndex::empty();
    }
    if (feed.isEmpty())
        co_return EpgIndex::empty();
    try {
        co_return co_await parseXmltvInBackground(std::move(feed));
    } catch (...) {
        co_return EpgIndex::empty();
    }
}

const FutureProviderFamily<IptvProviderPtr, EpgIndex> epgIndexProvider(
    [](Ref ref, IptvProviderPtr source) { return loadEpgIndex(std::move(ref), std::move(source)); },
    {.autoDispose = true, .name = "epgIndexProvider"});

}  // namespace velmora
