/*
 * Chooses which page "/" shows and swaps it in place. Changes to the source list and to the
 * sign-on result both end in rebuild(), which works out the wanted page from the last loaded list
 * and the current result, and present() replaces the page if it differs. Rebuilding also schedules
 * the provisioning runs, each guarded by a flag because rebuild() can run many times. The covered
 * state is remembered here so that a page created later can receive it.
 */
#include "ui/screens/library/hub_screen.h"

#include "data/account/provisioning/sign_on_state.h"
#include "data/sources/providers_notifier.h"
#include "ui/screens/library/hub_body.h"
#include "ui/screens/live/home_screen.h"
#include "ui/screens/sources/onboarding_screen.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

QWidget *loadingPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(new Spinner(tokens::pageSpinner, page), 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

// The label itself is the page: errorText() casts the current page to QLabel to read the message
// back, so wrapping it in a container would make that return an empty string.
QWidget *errorPage(const QString &text)
{
    auto *label = plainLabel(text);
    label->setObjectName(QStringLiteral("stateErrorText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(tokens::space6, tokens::space6, tokens::space6, tokens::space6);
    return label;
}

bool hasXtreamSource(const SourceList &sources)
{
    return std::any_of(sources.begin(), sources.end(),
                       [](const auto &source) { return source && source->kind == ProviderKind::xtream; });
}

}  // namespace

HubScreen::HubScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("HubScreen"));
    // Puts a page in place before the watches below can call rebuild().
    present(Shown::loading);
    m_watch(providersProvider, [this](const AsyncValue<SourceList> &sources) {
        // A reload keeps what is shown; only a list that never loaded shows the wait or the failure.
        if (sources.hasValue())
            m_sources = *sources.valueOrNull();
        else if (sources.hasError() && !m_sources)
            m_error = sources.errorWords();
        rebuild();
    });
    m_watch(signOnStateProvider, [this](const std::optional<SignOnResult> &) { rebuild(); });
}

void HubScreen::rebuild()
{
    // m_error is not cleared when a list loads later; it no longer matters, because it is read
    // only while m_sources is empty.
    if (!m_sources) {
        if (m_error.isEmpty())
            present(Shown::loading);
        else
            present(Shown::error, QStringLiteral("Error: ") + m_error);
        return;
    }
    if (m_sources->isEmpty()) {
        present(Shown::onboarding);
        return;
    }
    maybeKickProvision();
    maybeHealLiveTv(*m_sources);
    const std::optional<SignOnResult> result = m_watch.value(signOnStateProvider);
    // Before a sign-on result exists the sources alone decide. An account with the library but no
    // library source therefore gets the live page first and moves to the hub when its result
    // arrives.
    const bool library = hasLibrarySource(*m_sources) || (result && result->user.libraryEnabled);
    present(library ? Shown::hub : Shown::live);
}

void HubScreen::maybeKickProvision()
{
    if (m_kickScheduled)
        return;
    // Set before the timer is queued, so rebuilds that come before it fires don't queue another.
    // The result is checked inside the timer, which lets a run that finished meanwhile cancel this
    // one.
    m_kickScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_watch.value(signOnStateProvider))
            return;
        m_watch.runQuietly(retryProvisioning(m_watch.container()));
    });
}

void HubScreen::maybeHealLiveTv(const SourceList &sources)
{
    if (m_repairScheduled)
        return;
    const std::optional<SignOnResult> result = m_watch.value(signOnStateProvider);
    if (!result || !result->user.liveTvEnabled || hasXtreamSource(sources))
        return;
    // Set only once a repair is really due, so earlier rebuilds without a result don't use up the
    // single attempt. Without the flag, a retry that brought no Xtream source could be repeated by
    // each following rebuild.
    m_repairScheduled = true;
    QTimer::singleShot(0, this, [this] { m_watch.runQuietly(retryProvisioning(m_watch.container())); });
}

void HubScreen::present(Shown shown, const QString &error)
{
    // m_shown starts as loading, so the m_page test is what lets the very first call build a page.
    // Errors are compared by text too: a repeated message keeps its label, a new one replaces it.
    if (m_page && shown == m_shown && (shown != Shown::error || error == errorText()))
        return;
    QWidget *next = nullptr;
    switch (shown) {
    case Shown::loading: next = loadingPage(); break;
    case Shown::error: next = errorPage(error); break;
    case Shown::onboarding: next = new OnboardingScreen(m_watch.container()); break;
    case Shown::hub: next = new HubBody(m_watch.container()); break;
    case Shown::live: next = new HomeScreen(m_watch.container()); break;
    }
    // The old page is disposed, then taken out of the layout, which doesn't delete it.
    // deleteLater() is used because the change may have been caused by a signal from that very
    // page.
    if (QPointer<QWidget> old = m_page) {
        if (auto *page = dynamic_cast<RoutePage *>(old.data()))
            page->dispose();
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_shown = shown;
    m_page = next;
    m_layout->addWidget(next);
    m_layout->setCurrentWidget(next);
    // The screen may be covered while its page changes, and the new page missed that earlier
    // setCovered() call.
    if (auto *page = dynamic_cast<RoutePage *>(next); page && m_covered)
        page->setCovered(true);
}

QString HubScreen::errorText() const
{
    auto *label = qobject_cast<QLabel *>(m_page.data());
    return m_shown == Shown::error && label ? label->text() : QString();
}

void HubScreen::setCovered(bool covered)
{
    m_covered = covered;
    if (auto *page = dynamic_cast<RoutePage *>(m_page.data()))
        page->setCovered(covered);
}

void HubScreen::dispose()
{
    if (auto *page = dynamic_cast<RoutePage *>(m_page.data()))
        page->dispose();
}

}  // namespace velmora
