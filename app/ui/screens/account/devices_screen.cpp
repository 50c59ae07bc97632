/*
 * Shows the account's sessions on one of four stacked pages, chosen by the state of the watched
 * sessionsListProvider. Every change of that provider reaches showSessions, which hands a list to
 * fill and otherwise decides between the spinner, the failure page and a notice over rows already
 * shown. m_rowsLoadedAt carries that decision: it holds a time only while rows are on screen.
 * reload only invalidates the provider, so its result comes back by the same path as the first
 * load.
 */
#include "ui/screens/account/devices_screen.h"

#include "data/account/sessions/sessions_repo.h"
#include "platform/services.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/device_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/centred_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// The values are indexes into m_body, so they must keep the order in which the constructor adds
// the pages.
enum Page { loadingPage, failurePage, emptyPage, listPage };

// Centred by stretches, not by alignment: an aligned item gets the height of its width in the whole
// column, and a wrapped text narrower than that lost its first and last lines.
QWidget *centred(QWidget *content)
{
    // The page has no parent yet: the stack takes it on addWidget, and content moves under it when
    // row joins the page's layout.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(content);
    row->addStretch();
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

}  // namespace

DevicesScreen::DevicesScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_body(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("devicesScreen"));
    auto *bar = new PageBar(QStringLiteral("Devices"), this);
    auto *refresh = new IconButton(LineGlyph::refresh, QStringLiteral("Refresh"), bar);
    refresh->setObjectName(QStringLiteral("devicesRefresh"));
    connect(refresh, &QToolButton::clicked, this, &DevicesScreen::reload);
    bar->addAction(refresh);
    // A desktop's pull-down: F5 reloads as the refresh action does.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the focus is in this screen or one of its children, so it reloads
    // nothing for other pages of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &DevicesScreen::reload);

    // The first page added is the one a QStackedWidget shows, so the spinner stands until a state
    // picks another page.
    m_body->addWidget(centred(new Spinner(pageSpinner)));
    m_body->addWidget(buildFailure());
    m_empty = plainLabel(QStringLiteral("No devices on file yet.\nThis one will appear after the next launch."));
    m_empty->setObjectName(QStringLiteral("devicesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(centred(m_empty));
    m_body->addWidget(buildList());
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(space4, space4, space4, space4);
    page->addWidget(bar);
    page->addWidget(m_body, 1);
    // A list from an earlier visit shows at once and loads again behind it.
    const bool loadedBefore = !container.read(sessionsListProvider).isLoading();
    // The callback writes to the labels, the rows layout and the stack, so all four pages have to
    // exist before the watch is set up.
    m_watch(sessionsListProvider, [this](const AsyncValue<LoadedSessions> &sessions) { showSessions(sessions); });
    // A provider that is still loading is left to finish; only one that has already settled is
    // asked again, so that opening the page doesn't request the list twice.
    if (loadedBefore)
        reload();
}

// Builds the page for a failure with no rows to fall back on. Its text starts empty, and
// showSessions fills it before turning to this page.
QWidget *DevicesScreen::buildFailure()
{
    auto *box = new QWidget;
    box->setMaximumWidth(columnMessage);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(space2);
    layout->addWidget(new LineIconLabel(LineGlyph::errorCircle, textHeroIcon,
                                        [](const QWidget *w) { return themeAt(w).scheme.error; }, box),
                      0, Qt::AlignHCenter);
    QLabel *title = plainLabel(QStringLiteral("Couldn't load devices"), box);
    setTextRole(title, TextRole::Heading);
    title->setAlignment(Qt::AlignCenter);
    m_errorText = plainLabel({}, box);
    m_errorText->setObjectName(QStringLiteral("devicesErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_retry = new QPushButton(QStringLiteral("Try again"), box);
    m_retry->setObjectName(QStringLiteral("devicesRetry"));
    connect(m_retry, &QPushButton::clicked, this, &DevicesScreen::reload);
    layout->addWidget(title);
    layout->addWidget(m_errorText);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    return centred(box);
}

// Puts the notice about a failed reload above the scroll area rather than inside it, so it stays
// in view however far the rows are scrolled.
QWidget *DevicesScreen::buildList()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space3);

    m_stale = new QWidget(page);
    m_stale->setObjectName(QStringLiteral("devicesStale"));
    m_stale->setMaximumWidth(columnWide);
    auto *notice = new QHBoxLayout(m_stale);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(space3);
    notice->addWidget(new LineIconLabel(LineGlyph::errorCircle, textIcon,
                                        [](const QWidget *w) { return themeAt(w).scheme.error; }, m_stale),
                      0, Qt::AlignTop);
    m_staleText = plainLabel({}, m_stale);
    m_staleText->setObjectName(QStringLiteral("devicesStaleText"));
    m_staleText->setWordWrap(true);
    setTextRole(m_staleText, TextRole::Secondary);
    notice->addWidget(m_staleText, 1);
    auto *again = new QPushButton(QStringLiteral("Try again"), m_stale);
    again->setObjectName(QStringLiteral("devicesStaleRetry"));
    connect(again, &QPushButton::clicked, this, &DevicesScreen::reload);
    notice->addWidget(again, 0, Qt::AlignTop);
    // Only a failed reload over existing rows shows the notice, and the next fill hides it again.
    m_stale->hide();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_stale, 1);
    row->addStretch();
    column->addLayout(row);

    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("devicesList"));
    m_rows->setMaximumWidth(columnWide);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // The rows touch each other; fill puts a divider between them instead of spacing.
    m_rowsLayout->setSpacing(0);
    column->addWidget(centredScroll(m_rows), 1);
    return page;
}

void DevicesScreen::reload()
{
    m_watch.container().invalidate(sessionsListProvider);
}

// A list always wins and is drawn afresh. Without one, the outcome depends on rows being there: a
// failed first load with nothing kept turns to the failure page, while the same failure over three
// rows leaves them in place and shows the notice above. Loading over rows changes nothing, so an
// earlier notice stays until a list arrives.
void DevicesScreen::showSessions(const AsyncValue<LoadedSessions> &sessions)
{
    if (const LoadedSessions *loaded = sessions.valueOrNull()) {
        fill(*loaded);
        return;
    }
    // If the kept list has no recent session, fill leaves m_rowsLoadedAt empty, and the code below
    // then replaces the empty page with the spinner or the failure.
    if (!m_rowsLoadedAt) {
        // Rows of an earlier visit, while this one's list is not there.
        if (const std::optional<LoadedSessions> last = m_watch.container().read(lastSessionsProvider)->loaded)
            fill(*last);
    }
    const FailureSubject subject{.item = QStringLiteral("the list of devices"), .server = {}};
    if (m_rowsLoadedAt) {
        // Rows already on screen stay while it loads again; a failure says why and how old they are.
        if (sessions.hasError()) {
            const QDateTime now = m_watch.value(clockProvider)->now();
            // The reason comes on the first line, the age of the rows on the second.
            m_staleText->setText(sessions.errorWords(subject) + QLatin1Char('\n') + loadedAtText(*m_rowsLoadedAt, now)
                                 + QLatin1Char('.'));
            m_stale->show();
        }
    } else if (sessions.hasError()) {
        m_errorText->setText(sessions.errorWords(subject));
        m_body->setCurrentIndex(failurePage);
    } else {
        m_body->setCurrentIndex(loadingPage);
    }
}

void DevicesScreen::fill(const LoadedSessions &loaded)
{
    const QList<SessionInfo> &sessions = loaded.sessions;
    m_stale->hide();
    m_staleText->clear();
    // The rows go on the next turn: one of them may be the sender of this reload.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately.
        if (QWidget *w = item->widget()) {
            // Hiding takes the old row off the screen at once and lets tiles() skip it while it
            // waits for deletion.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // One reading of the clock serves all rows, so the cut-off and the tiles work from the same
    // moment.
    const QDateTime now = m_watch.value(clockProvider)->now();
    int shown = 0;
    for (const SessionInfo &session : sessions) {
        if (!isRecentSession(session, now))
            continue;
        // Only sessions that pass the filter count. With a recent, an old and a recent one, the
        // first adds a tile, the second is skipped, and the third finds shown at 1 and adds a
        // divider before its tile.
        if (shown++ > 0) {
            m_rowsLayout->addWidget(makeDivider(QStringLiteral("deviceDivider"), m_rows));
        }
        m_rowsLayout->addWidget(new DeviceTile(m_watch.container(), session, now, m_rows));
    }
    // Counts the rows drawn, not the sessions received: a list of nothing but old sessions gives
    // the empty page.
    m_body->setCurrentIndex(shown == 0 ? emptyPage : listPage);
    // An empty page has nothing worth keeping past a failed reload.
    m_rowsLoadedAt = shown == 0 ? std::nullopt : std::optional(loaded.loadedAt);
}

// Replaced rows remain children of m_rows until the event loop deletes them, so hidden tiles are
// left out.
QList<DeviceTile *> DevicesScreen::tiles() const
{
    QList<DeviceTile *> shown;
    for (DeviceTile *tile : m_rows->findChildren<DeviceTile *>(Qt::FindDirectChildrenOnly))
        if (!tile->isHidden())
            shown.append(tile);
    return shown;
}

QString DevicesScreen::staleText() const
{
    return m_stale->isHidden() ? QString() : m_staleText->text();
}

// The spinner and the list have no wording of their own and give an empty string.
QString DevicesScreen::shownText() const
{
    switch (m_body->currentIndex()) {
    case failurePage: return m_errorText->text();
    case emptyPage: return m_empty->text();
    default: return {};
    }
}

}  // namespace velmora
