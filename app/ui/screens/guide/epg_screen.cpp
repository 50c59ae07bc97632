#include "ui/screens/guide/epg_screen.h"

#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/guide/epg_index_provider.h"
#include "data/live/panel_clocks_notifier.h"
#include "data/live/visible_channels.h"
#include "data/recordings/recordings_notifier.h"
#include "data/sources/source_failure.h"
#include "platform/clock.h"
#include "platform/images/image_loader.h"
#include "platform/net/redact.h"
#include "platform/services.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/guide/epg_grid_view.h"
#include "ui/screens/guide/epg_toolbar.h"
#include "ui/screens/guide/guide_catchup.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/screens/guide/guide_texts.h"
#include "ui/screens/guide/programme_sheet.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/state_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QAbstractSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using namespace tokens;
using guide::EpgFilterKind;

constexpr double kSheetHeight = 0.5;
constexpr double kSheetMaxHeight = 0.92;

bool isEditable(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(w); line && !line->isReadOnly())
            return true;
        if (const auto *text = qobject_cast<const QTextEdit *>(w); text && !text->isReadOnly())
            return true;
        if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w); plain && !plain->isReadOnly())
            return true;
        if (qobject_cast<const QAbstractSpinBox *>(w))
            return true;
    }
    return false;
}

QCoro::Task<> saveRecording(std::shared_ptr<RecordingsNotifier> recordings, Channel channel, EpgProgramme programme,
                            QString url, QPointer<EpgScreen> screen)
{
    // The source keeps a programme for its archive days from the programme's start.
    const std::optional<QDateTime> keptUntil =
        channel.archiveDays >= 1 ? std::optional(programme.start.addDays(channel.archiveDays)) : std::nullopt;
    const Recording started = co_await recordings->startCatchupRecording(
        channel.id, channel.name, channel.logo, programme.start, programme.stop, url, programme.title, keptUntil);
    Q_UNUSED(started);
    if (!screen)
        co_return;
    QPointer<Router> router = Router::of(screen);
    if (SnackBarHost *host = SnackBarHost::of(screen)) {
        host->showWithAction(QStringLiteral("Recording \u201C") + programme.title + QStringLiteral("\u201D"),
                             QStringLiteral("Open"), [router] {
                                 if (router)
                                     router->push(routes::recordings);
                             });
    }
}

}  // namespace

EpgScreen::EpgScreen(ProviderContainer &container, IptvProviderPtr provider, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_provider(std::move(provider))
    , m_logos(std::make_shared<LoaderImageSource>(container.read(imageLoaderProvider)))
{
    setObjectName(QStringLiteral("EpgScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_now = now();
    m_gridStart = guide::gridStartFor(m_now);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeAppBar());

    m_body = new QStackedWidget(this);
    m_state = new StateView(m_body, StateView::Skeleton::List, {}, this);
    m_state->setErrorPrefix(QStringLiteral("Failed to load: "));
    m_state->setFailureSubject(sourceFailure(m_provider, QStringLiteral("the channel list")));
    layout->addWidget(m_state, 1);

    buildMessagePage();
    buildGuidePage();
    wireGuide();
    m_nowTimer.setInterval(guide::kNowRefreshMs);
    connect(&m_nowTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        m_now = now();
        rebuild();
    });
    m_nowTimer.start();

    watchGuide();
    qApp->installEventFilter(this);
}

void EpgScreen::buildMessagePage()
{
    m_messagePage = new QWidget(m_body);
    auto *message = new QVBoxLayout(m_messagePage);
    message->addStretch();
    auto *busy = new QProgressBar(m_messagePage);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(columnNarrow / 2);
    busy->setFixedHeight(space1);
    m_busy = busy;
    message->addWidget(busy, 0, Qt::AlignHCenter);
    message->addSpacing(space3);
    m_message = plainLabel(QString(), m_messagePage);
    m_message->setObjectName(QStringLiteral("guideMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    message->addWidget(m_message);
    message->addStretch();
    m_body->addWidget(m_messagePage);

}

void EpgScreen::buildGuidePage()
{
    m_guidePage = new QWidget(m_body);
    auto *guideLayout = new QVBoxLayout(m_guidePage);
    guideLayout->setContentsMargins(0, 0, 0, 0);
    guideLayout->setSpacing(0);
    m_toolbar = new EpgToolbar(m_guidePage);
    guideLayout->addWidget(m_toolbar);
    m_grid = new EpgGridView(m_guidePage);
    m_grid->setLogos(m_logos.get());
    guideLayout->addWidget(m_grid, 1);
    m_body->addWidget(m_guidePage);

}

void EpgScreen::wireGuide()
{
    connect(m_toolbar, &EpgToolbar::filterChosen, this, [this](EpgFilterKind filter) {
        m_filter = filter;
        m_group.reset();
        rebuild();
    });
    connect(m_toolbar, &EpgToolbar::groupChosen, this, [this](const QString &group) {
        m_filter = EpgFilterKind::group;
        m_group = group;
        rebuild();
    });
    connect(m_toolbar, &EpgToolbar::queryChanged, this, [this](const QString &query) {
        m_query = query;
        rebuild();
    });
    connect(m_grid, &EpgGridView::channelTapped, this, [this](int row) {
        if (Router *router = Router::of(this))
            router->push(routes::play, m_grid->rows().at(row));
    });
    connect(m_grid, &EpgGridView::programmeTapped, this, [this](int row, qsizetype programme) {
        const Channel channel = m_grid->rows().at(row);
        const EpgIndex::Programmes list =
            m_index.valueOr(EpgIndex()).byChannel().value(channel.epgChannelId.value_or(QString()));
        if (programme < list.size())
            onProgrammeTap(channel, list[programme]);
    });
}

void EpgScreen::watchGuide()
{
    m_watch(visibleChannelsProvider(m_provider), [this](const AsyncValue<LineUp> &v) {
        m_channels = v;
        rebuild();
    });
    m_watch(epgIndexProvider(m_provider), [this](const AsyncValue<EpgIndex> &v) {
        m_index = v;
        rebuild();
    });
    m_watch(favoritesProvider, [this](const AsyncValue<QStringList> &v) {
        m_favorites = v.valueOr({});
        rebuild();
    });
    m_watch(recentsProvider, [this](const AsyncValue<QStringList> &v) {
        m_recents = v.valueOr({});
        rebuild();
    });
    // Until the panel's clock is known, catch-up goes by this computer's.
    m_watch(panelClocksProvider, [this](const AsyncValue<PanelClocks> &v) { m_panelClocks = v.valueOr({}); });
    if (m_provider)
        m_watch.runQuietly(m_watch.notifier(panelClocksProvider)->askPanel(*m_provider));
}

EpgScreen::~EpgScreen()
{
    qApp->removeEventFilter(this);
    if (m_sheet)
        m_sheet->dismiss();
}

QDateTime EpgScreen::now() const
{
    return m_watch.value(clockProvider)->now();
}

QWidget *EpgScreen::makeAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("guideAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(space4, space2, space3, space2);
    row->setSpacing(space1);
    auto *back = new QToolButton(bar);
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->maybePop();
    });
    row->addWidget(back);
    m_title = plainLabel(QStringLiteral("EPG \u00B7 ") + (m_provider ? m_provider->name : QString()), bar);
    setTextRole(m_title, TextRole::Heading);
    row->addWidget(m_title, 1);
    const struct
    {
        const char *glyph;
        const char *tooltip;
        int minutes;  // 0: jump to now
    } buttons[] = {{"\u00AB", "Back 2 hours", -guide::kPageMinutes},
                   {"\u25CE", "Jump to now", 0},
                   {"\u00BB", "Forward 2 hours", guide::kPageMinutes}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(bar);
        button->setText(QString::fromUtf8(b.glyph));
        button->setToolTip(QString::fromUtf8(b.tooltip));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        const int minutes = b.minutes;
        connect(button, &QToolButton::clicked, this, [this, minutes] {
            if (minutes == 0)
                scrollToNow();
            else
                moveTimeline(minutes);
        });
        row->addWidget(button);
        m_appBarButtons.append(button);
    }
    return bar;
}

void EpgScreen::showMessage(const QString &text, bool busy)
{
    m_message->setText(text);
    m_busy->setVisible(busy);
    m_body->setCurrentWidget(m_messagePage);
}

void EpgScreen::rebuild()
{
    if (!m_channels.hasValue()) {
        m_state->showValue(m_channels);
        return;
    }
    m_state->showContent();
    if (m_index.isLoading()) {
        showMessage(QStringLiteral("Loading EPG\u2026"), true);
        return;
    }
    const EpgIndex index = m_index.valueOr(EpgIndex());
    if (index.isEmpty()) {
        showMessage(guide::emptyGuideText(index.failure()), false);
        return;
    }
    m_lineUp.update(*m_channels.valueOrNull(), index);
    const QList<Channel> &guideChannels = m_lineUp.channels();
    const QList<Channel> filtered = guide::filterChannels(guideChannels, m_filter, m_group, m_favorites, m_recents);
    QList<Channel> visible;
    // UTC compares without a time-zone lookup.
    const guide::GuideSearch search(m_query, index, now().toUTC());
    for (const Channel &c : filtered)
        if (search.matches(c))
            visible.append(c);

    m_toolbar->setState(m_filter, m_group, m_lineUp.groups(), visible.size(), guideChannels.size());
    m_grid->setNow(m_now);
    m_grid->setGuide(std::move(visible), index, m_gridStart, guideChannels.size());
    const bool firstShow = m_body->currentWidget() != m_guidePage;
    m_body->setCurrentWidget(m_guidePage);
    if (firstShow && !m_jumpedToNow && isVisible()) {
        m_jumpedToNow = true;
        // After the layout has given the grid its size, so the scroll range is known.
        QTimer::singleShot(0, this, [this] { scrollToNow(); });
    }
}

void EpgScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusIfTopRoute(this);
    if (!m_jumpedToNow && m_body->currentWidget() == m_guidePage) {
        m_jumpedToNow = true;
        QTimer::singleShot(0, this, [this] { scrollToNow(); });
    }
}

void EpgScreen::scrollToNow()
{
    if (m_body->currentWidget() != m_guidePage || !m_state->content()->isVisible())
        return;
    m_grid->animateTo(guide::scrollToNowTarget(m_gridStart, now(), m_grid->maxOffset()), guide::kScrollToNowMs);
}

void EpgScreen::moveTimeline(qint64 deltaMinutes)
{
    if (m_body->currentWidget() != m_guidePage || !m_state->content()->isVisible())
        return;
    m_grid->animateTo(guide::moveTarget(m_grid->offset(), deltaMinutes, m_grid->maxOffset()), guide::kStepMs);
}

bool EpgScreen::textInputFocused() const
{
    return isEditable(QApplication::focusWidget());
}

bool EpgScreen::handleGuideKey(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        if (textInputFocused()) {
            setFocus(Qt::OtherFocusReason);
        } else if (Router *router = Router::of(this)) {
            router->maybePop();
        }
        return true;
    default:
        break;
    }
    if (textInputFocused())
        return false;
    // On the grid the arrows walk the programmes (and move the timeline with them); Enter opens one.
    if (m_grid->hasFocus() && EpgGridView::isNavigationKey(event->key()))
        return false;
    switch (event->key()) {
    case Qt::Key_Left: moveTimeline(-guide::kStepMinutes); return true;
    case Qt::Key_Right: moveTimeline(guide::kStepMinutes); return true;
    case Qt::Key_PageUp:
    case Qt::Key_J: moveTimeline(-guide::kPageMinutes); return true;
    case Qt::Key_PageDown:
    case Qt::Key_L: moveTimeline(guide::kPageMinutes); return true;
    case Qt::Key_N: scrollToNow(); return true;
    default: return false;
    }
}

bool EpgScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    if (!target || target != focus || !(focus == this || isAncestorOf(focus)) || !Router::isTopRoute(this))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        // Escape in the search field is the guide's, not a shortcut's.
        if (key->key() == Qt::Key_Escape && textInputFocused()) {
            event->accept();
            return true;
        }
        return false;
    }
    return handleGuideKey(key);
}

std::optional<Channel> EpgScreen::catchupChannel(const Channel &channel, const EpgProgramme &programme) const
{
    if (!m_provider)
        return std::nullopt;
    return guide::catchupChannel(channel, programme, *m_provider, m_panelClocks.value(m_provider->id), now());
}

void EpgScreen::onProgrammeTap(const Channel &channel, const EpgProgramme &programme)
{
    const QDateTime at = now();
    ProgrammeSheetInput input;
    input.channel = channel;
    input.programme = programme;
    input.past = programme.stop < at;
    input.live = !input.past && programme.start < at;
    input.catchup = catchupChannel(channel, programme);
    input.relStart = guide::relTime(programme.start, at);

    QPointer<EpgScreen> self(this);
    ProgrammeSheetActions actions;
    const auto closeThen = [self](std::function<void(EpgScreen &)> next) {
        return [self, next] {
            if (!self)
                return;
            if (self->m_sheet)
                self->m_sheet->dismiss();
            next(*self);
        };
    };
    actions.watch = closeThen([channel](EpgScreen &screen) {
        if (Router *router = Router::of(&screen))
            router->push(routes::play, channel);
    });
    if (input.catchup) {
        const Channel catchup = *input.catchup;
        actions.catchup = closeThen([catchup](EpgScreen &screen) {
            if (Router *router = Router::of(&screen))
                router->push(routes::play, catchup);
        });
        actions.save = closeThen([channel, programme, catchup](EpgScreen &screen) {
            screen.saveCatchup(channel, programme, catchup.url);
        });
    }
    if (m_sheet)
        m_sheet->dismiss();
    auto *sheet = new ProgrammeSheet(m_watch.container(), m_watch.value(imageLoaderProvider), std::move(input),
                                     std::move(actions));
    m_sheet = BottomSheet::open(this, sheet,
                                {.heightFraction = kSheetHeight, .dragHandle = true, .maxHeightFraction = kSheetMaxHeight});
}

void EpgScreen::saveCatchup(const Channel &channel, const EpgProgramme &programme, const QString &url)
{
    QPointer<EpgScreen> self(this);
    m_watch.run(saveRecording(m_watch.notifier(recordingsProvider), channel, programme, url, self),
                sourceFailure(m_provider, QStringLiteral("this programme")), [self](const QString &why) {
                    if (self)
                        showSnackBar(self, QStringLiteral("Recording failed: ") + redact(why));
                });
}

QString EpgScreen::bodyText() const
{
    if (!m_channels.hasValue())
        return m_state->status() == AsyncStatus::Error ? m_state->errorText() : QString();
    if (m_body->currentWidget() == m_messagePage)
        return m_message->text();
    return m_grid->rows().isEmpty() ? QStringLiteral("No channels match this guide filter.") : QString();
}

QString EpgScreen::title() const
{
    return m_title->text();
}

QToolButton *EpgScreen::appBarButton(const QString &tooltip) const
{
    for (QToolButton *b : m_appBarButtons)
        if (b->toolTip() == tooltip)
            return b;
    return nullptr;
}

ProgrammeSheet *EpgScreen::openSheet() const
{
    return m_sheet ? qobject_cast<ProgrammeSheet *>(m_sheet->content()) : nullptr;
}

}  // namespace velmora
