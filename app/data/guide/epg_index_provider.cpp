#include "data/guide/epg_index_provider.h"

#include "data/entry_limit.h"
#include "data/guide/xmltv_background.h"
#include "data/live/xtream_credentials.h"
#include "data/sources/providers_notifier.h"
#include "data/sources/source_failure.h"
#include "platform/failure_text.h"
#include "platform/net/cancel_wait.h"
#include "platform/net/http_client.h"
#include "platform/state/instantiate.h"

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

QCoro::Task<QByteArray> downloadFeed(QString url, GuideDownloadLimits limits)
{
    const HttpClient client({.connectTimeout = kGuideConnectTimeout,
                             .receiveTimeout = kGuideReceiveTimeout,
                             .maxBodyBytes = limits.maxBytes,
                             .deadline = limits.deadline});
    // A named value: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
    RequestOptions request{.expectedDocument = QStringLiteral("guide")};
    HttpResponse reply = co_await client.get(url, std::move(request));
    co_return std::move(reply.body);
}

}  // namespace

QCoro::Task<EpgIndex> loadEpgIndex(Ref ref, IptvProviderPtr source)
{
    keepWhileListed(ref, source);
    if (source->kind != ProviderKind::xtream)
        co_return EpgIndex::empty();
    const QString url = XtreamCredentials::forSource(*source).xmltvUrl();
    const GuideDownloadLimits limits = ref.read(guideDownloadLimitsProvider);
    // A failed guide is a value, not a failed build, so it is tried again here as the container would.
    const RetryPolicy retry = ref.container().retryPolicy();
    std::exception_ptr failure;
    for (int attempt = 0;; ++attempt) {
        try {
            QByteArray feed = co_await downloadFeed(url, limits);
            if (feed.isEmpty())
                co_return EpgIndex::empty();
            co_return co_await readXmltvInBackground(std::move(feed));
        } catch (const TooManyEntries &e) {
            failure = std::make_exception_ptr(e.naming(QStringLiteral("The guide of \"%1\"").arg(source->name)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= retriesAllowed(failure, retry))
            break;
        co_await waitOrCancel(retry.delay(attempt), CancelToken());
    }
    co_return EpgIndex::failed(failureWords(failure, sourceFailure(source, QStringLiteral("the guide"))));
}

const Provider<GuideDownloadLimits> guideDownloadLimitsProvider([](Ref) { return GuideDownloadLimits{}; },
                                                                {.name = "guideDownloadLimitsProvider"});

const FutureProviderFamily<IptvProviderPtr, EpgIndex> epgIndexProvider(
    [](Ref ref, IptvProviderPtr source) { return loadEpgIndex(std::move(ref), std::move(source)); },
    {.autoDispose = true, .name = "epgIndexProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, GuideDownloadLimits);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, EpgIndex);

}  // namespace velmora
