#include "ui/shell/deep_link_listener.h"

#include "data/account/pairing/pair_link.h"
#include "data/account/pairing/pair_repo.h"
#include "platform/links/deep_link_source.h"
#include "platform/state/run_detached.h"
#include "ui/screens/account/pair_approve_dialog.h"
#include "ui/widgets/snack_bar_host.h"

#include <QTimer>
#include <QUrl>

namespace velmora {

namespace {

// About one frame: the navigator is built by then if it is coming.
constexpr int kRetryMs = 16;

}  // namespace

DeepLinkListener::DeepLinkListener(ProviderContainer &container, NavigatorContext navigator, DeepLinkSource &source,
                                   QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_navigator(std::move(navigator))
{
    connect(&source, &DeepLinkSource::linkReceived, this, &DeepLinkListener::handle);
    const QPointer<DeepLinkListener> self(this);
    QCoro::connect(source.takeInitialLink(), this, [self](const std::optional<QString> &link) {
        if (!self || !link)
            return;
        // The launch link is for the routed shell, whenever it first shows.
        if (self->m_shown)
            self->maybeHandle(*link);
        else
            self->m_waiting = *link;
    });
}

DeepLinkListener::~DeepLinkListener() = default;

void DeepLinkListener::setShellShown(bool shown)
{
    m_shown = shown;
    if (shown && m_waiting)
        maybeHandle(*std::exchange(m_waiting, std::nullopt));
}

void DeepLinkListener::handle(const QString &link)
{
    // While a gate holds the window nothing listens: the link goes.
    if (m_shown)
        maybeHandle(link);
}

void DeepLinkListener::maybeHandle(const QString &link)
{
    // Links that are not pairing links are none of this listener's business: they go without a word.
    if (const std::optional<QString> code = parsePairCode(QUrl(link)))
        present(*code, 0);
}

void DeepLinkListener::present(const QString &code, int attempt)
{
    if (!m_shown)
        return;
    if (m_presenting) {
        // The same code is already on screen; another one waits its turn rather than going unseen.
        if (code != m_presentingCode && code != m_next) {
            m_next = code;
            if (QWidget *context = m_navigator ? m_navigator() : nullptr)
                showSnackBar(context, kNextWaits);
        }
        return;
    }
    if (QWidget *context = m_navigator ? m_navigator() : nullptr) {
        m_presenting = true;
        m_presentingCode = code;
        runDetached(presentDialog(context, code), {});
        return;
    }
    if (attempt < kMaxAttempts) {
        QTimer::singleShot(kRetryMs, this, [this, code, attempt] { present(code, attempt + 1); });
    }
}

QCoro::Task<> DeepLinkListener::presentDialog(QPointer<QWidget> context, QString code)
{
    const QPointer<DeepLinkListener> self(this);
    // The server is asked first, so a code it does not know never gets as far as an Approve that fails.
    std::optional<QString> label;
    bool unknown = false;
    try {
        const std::shared_ptr<PairRepo> repo = co_await m_container.readAsync(pairRepoProvider);
        const std::optional<PairInfo> info = co_await repo->info(code);
        unknown = !info;
        if (info)
            label = info->device;
    } catch (...) {
        // Out of reach: the dialog asks anyway, and its approval says what failed.
    }
    if (!self)
        co_return;
    if (unknown) {
        if (context)
            showSnackBar(context, kUnknownCode);
    } else if (context) {
        try {
            co_await showPairApproveDialog(context, m_container, std::move(code), std::move(label));
        } catch (...) {
            // The dialog reports its own outcome; whatever happened, it is closed.
        }
        if (!self)
            co_return;
    }
    m_presenting = false;
    m_presentingCode.clear();
    presentNext();
}

void DeepLinkListener::presentNext()
{
    if (std::optional<QString> next = std::exchange(m_next, std::nullopt))
        present(*next, 0);
}

}  // namespace velmora
