#include "ui/shell/deep_link_listener.h"

#include "data/account/pairing/pair_link.h"
#include "platform/links/deep_link_source.h"
#include "platform/state/run_detached.h"
#include "ui/screens/account/pair_approve_dialog.h"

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
    // Links that come while a dialog is open are not queued.
    if (m_presenting || !m_shown)
        return;
    if (QWidget *context = m_navigator ? m_navigator() : nullptr) {
        m_presenting = true;
        runDetached(presentDialog(context, code), {});
        return;
    }
    if (attempt < kMaxAttempts) {
        QTimer::singleShot(kRetryMs, this, [this, code, attempt] { present(code, attempt + 1); });
    }
}

QCoro::Task<> DeepLinkListener::presentDialog(QWidget *context, QString code)
{
    const QPointer<DeepLinkListener> self(this);
    try {
        co_await showPairApproveDialog(context, m_container, std::move(code));
    } catch (...) {
        // The dialog reports its own outcome; whatever happened, it is closed.
    }
    if (self)
        m_presenting = false;
}

}  // namespace velmora
