/*
 * Runs the page from a small set of state: the slots, the active slot, the budget, the focus mode
 * and whether the page is covered. The operations change that state and then call rebuild(), which
 * brings tiles, bars and geometry into line with it. Picking channels runs as a coroutine that
 * waits for a sheet, checks that the page still exists and ends in setSlots(). No tile is created
 * until start() has run, and none after dispose().
 */
#include "ui/screens/player/quad/quad_view_screen.h"

#include "data/player/quad_view_store.h"
#include "platform/images/image_loader.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/widgets/line_icons.h"
#include "ui/screens/player/quad/channel_picker_sheet.h"
#include "ui/screens/player/quad/quad_channel_picker.h"
#include "ui/screens/player/quad/quad_view_chrome.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/quad_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The bar owns both the effect and the animation, so they end with it. Full opacity matches
// m_chromeVisible, which starts as true.
QPropertyAnimation *fadeOf(QWidget *bar)
{
    auto *effect = new QGraphicsOpacityEffect(bar);
    effect->setOpacity(1.0);
    bar->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", bar);
    fade->setDuration(tokens::quadChromeFadeMs);
    return fade;
}

// The largest 16:9 rectangle of the given width inside height, at the top left of the box.
QSize tileSize(int width, int height)
{
    // For a box of 640 x 300 the full width would need a height of 360, so the height decides and
    // the result is 533 x 300.
    QSize size(width, width * 9 / 16);
    if (size.height() > height)
        size = QSize(height * 16 / 9, height);
    return size;
}

}  // namespace

// The initialisers depend on the declaration order: m_byId and m_slots read m_args, which must
// already hold the moved arguments.
QuadViewScreen::QuadViewScreen(ProviderContainer &container, QuadViewArgs args, QuadTileTiming timing, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_container(container)
    , m_args(std::move(args))
    , m_byId(quadChannelsById(m_args.channels))
    , m_timing(timing)
    , m_slots(quadInitialSlots(m_args))
    , m_chrome(new QuadViewChrome(this))
    , m_empty(new QWidget(this))
    , m_addStream(new QPushButton(QStringLiteral("Add stream")))
{
    setObjectName(QStringLiteral("quadViewScreen"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Quad view root"));
    m_empty->setObjectName(QStringLiteral("quadEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->addStretch();
    auto *icon = new QLabel;
    icon->setPixmap(playerIcon(LineGlyph::grid, playerForeground()).pixmap(tokens::textHeroIcon, tokens::textHeroIcon));
    empty->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(QStringLiteral("No channels available"));
    text->setObjectName(QStringLiteral("quadEmptyText"));
    empty->addWidget(text, 0, Qt::AlignHCenter);
    m_addStream->setObjectName(QStringLiteral("quadAddStream"));
    m_addStream->setEnabled(!m_args.channels.isEmpty());
    // The button belongs to the empty state, where no slot has a channel, so the first pick goes
    // to slot 0.
    connect(m_addStream, &QPushButton::clicked, this, [this] { replaceSlot(0); });
    empty->addWidget(m_addStream, 0, Qt::AlignHCenter);
    empty->addStretch();
    m_fadeTop = fadeOf(m_chrome->topBar());
    m_fadeBottom = fadeOf(m_chrome->bottomBar());

    connect(m_chrome, &QuadViewChrome::backRequested, this, &QuadViewScreen::leave);
    connect(m_chrome, &QuadViewChrome::layoutToggled, this, &QuadViewScreen::toggleFocusMode);
    connect(m_chrome, &QuadViewChrome::budgetChosen, this, &QuadViewScreen::setConnectionBudget);
    connect(m_chrome, &QuadViewChrome::loadRequested, this, &QuadViewScreen::loadLayoutSheet);
    connect(m_chrome, &QuadViewChrome::chooseRequested, this, &QuadViewScreen::editAllSlots);
    connect(m_chrome, &QuadViewChrome::saveRequested, this, &QuadViewScreen::savePreset);
    connect(m_chrome, &QuadViewChrome::openRequested, this, &QuadViewScreen::openActiveFullPlayer);
    connect(m_chrome, &QuadViewChrome::slotChosen, this, &QuadViewScreen::selectSlot);
    connect(m_chrome, &QuadViewChrome::replaceRequested, this, [this] { replaceSlot(m_active); });

    // The store answers at once once the preferences are open: no tile opens before the budget is known.
    m_watch(quadViewStoreProvider, [this](const AsyncValue<std::shared_ptr<QuadViewStore>> &store) {
        if (!store.isLoading())
            start(store.valueOr(nullptr));
    });
    // If the store has not answered yet, this pass creates no tiles; it sets the empty state, the
    // bars and the geometry.
    rebuild();
    setFocus(Qt::OtherFocusReason);
}

QuadViewScreen::~QuadViewScreen()
{
    // The tiles are children of this widget, and QWidget's destructor would delete them only after
    // the members here are gone. Deleting them now keeps their callbacks and the container valid
    // until the end.
    dispose();
}

void QuadViewScreen::start(const std::shared_ptr<QuadViewStore> &store)
{
    // Only the first answer counts; a later change of the provider must not reset a budget the
    // user has since chosen.
    if (m_started)
        return;
    m_started = true;
    m_store = store;
    // A store that failed to load arrives as null. The page then works with the default budget and
    // saves nothing.
    if (m_store) {
        m_budget = m_store->connectionBudget();
        saveLastLayout();
    }
    rebuild();
}

// Can run twice, once when called directly and again from the destructor, because the pointers are
// cleared. m_disposed makes any later rebuild() return at once, for example from a sheet that
// closes late.
void QuadViewScreen::dispose()
{
    m_disposed = true;
    for (QuadTile *&tile : m_tiles) {
        delete tile;
        tile = nullptr;
    }
    m_identities = {};
}

QList<int> QuadViewScreen::liveSlots() const
{
    return quadLiveSlotIndexes(m_slots, m_active, m_budget);
}

QuadTileInputs QuadViewScreen::inputsFor(int slot, const QList<int> &live) const
{
    // The position in the live list decides both state and delay. With live slots {1, 0} and a
    // budget of 2, slot 1 opens at once, slot 0 one kQuadOpenStep later, and slots 2 and 3 get
    // place -1 and are queued with 2 of 2 in use. A slot handed to the full player is neither live
    // nor queued.
    const qsizetype place = live.indexOf(slot);
    const bool handedOver = m_covered && m_handedOver == slot;
    return {.channel = m_slots[size_t(slot)],
            .slotIndex = slot,
            // Covered by the full player, every tile is silent.
            .active = slot == m_active && !m_covered,
            .live = place >= 0 && !handedOver,
            .large = m_focusMode && slot == m_active,
            .openDelay = place >= 0 ? kQuadOpenStep * int(place) : std::chrono::milliseconds(0),
            .queuedFor = place < 0 ? std::optional(QuadConnections{.inUse = int(live.size()), .budget = m_budget})
                                   : std::nullopt};
}

// Can be called after any change of state. The live list is computed once, so all tiles of a pass
// agree on who plays.
void QuadViewScreen::rebuild()
{
    if (m_disposed)
        return;
    const bool any = hasAnyChannel(m_slots);
    m_empty->setVisible(!any);
    const QList<int> live = liveSlots();
    for (int slot = 0; slot < int(m_tiles.size()); ++slot) {
        const QString identity = quadTileIdentity(slot, m_slots[size_t(slot)]);
        QuadTile *&tile = m_tiles[size_t(slot)];
        // Before the start, or with no channel at all, there are no tiles. As soon as one slot has
        // a channel every slot gets a tile, the empty ones included.
        if (!m_started || !any) {
            delete tile;
            tile = nullptr;
            m_identities[size_t(slot)].clear();
            continue;
        }
        // The same slot with the same channel keeps its tile, so a change of layout, budget or
        // active slot only sends new inputs and does not restart the stream.
        if (tile && m_identities[size_t(slot)] == identity) {
            tile->setInputs(inputsFor(slot, live));
            continue;
        }
        // The old tile goes before the new one is made, so the two never exist side by side for
        // one slot.
        delete tile;
        tile = new QuadTile(m_container, inputsFor(slot, live),
                            {.select = [this, slot] { selectSlot(slot); },
                             .replace = [this, slot] { replaceSlot(slot); },
                             .open = [this, slot] {
                                 m_active = slot;
                                 openActiveFullPlayer();
                             }},
                            m_timing, this);
        // A child created after its parent is on screen stays hidden until it is shown explicitly.
        tile->show();
        m_identities[size_t(slot)] = identity;
    }
    const std::optional<Channel> &active = m_slots[size_t(m_active)];
    m_chrome->show({.audioLine = audioLine(),
                    .focusMode = m_focusMode,
                    .budget = m_budget,
                    .active = m_active,
                    .canOpen = active.has_value()});
    // Has to come last: new tiles have no geometry yet, and they lie above the bars until
    // layoutTiles() raises those again.
    layoutTiles();
}

QString QuadViewScreen::audioLine() const
{
    const std::optional<Channel> &active = m_slots[size_t(m_active)];
    if (!active)
        return QStringLiteral("Pick a stream");
    // Gives for example "Audio: News · 3/4 live". The three values go in with one arg() call, so a
    // "%2" inside a channel name is not taken for a placeholder.
    return QStringLiteral("Audio: %1 \u00B7 %2/%3 live").arg(active->name, QString::number(liveSlots().size()), QString::number(m_budget));
}

void QuadViewScreen::layoutTiles()
{
    QWidget *top = m_chrome->topBar();
    QWidget *bottom = m_chrome->bottomBar();
    const int topHeight = top->sizeHint().height();
    const int bottomHeight = bottom->sizeHint().height();
    top->setGeometry(0, 0, width(), topHeight);
    bottom->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
    top->raise();
    bottom->raise();
    // The bars are drawn over the tiles (their shade keeps the text readable on video), so the tiles use
    // the whole page and the fade never moves them.
    const int gap = tokens::quadGap;
    const QRect area = rect().adjusted(gap, gap, -gap, -gap);
    m_empty->setGeometry(rect());
    // The active tile takes the left side and the other three share a column of fixed width at the
    // right edge.
    if (m_focusMode) {
        const int column = tokens::quadFocusColumn;
        const QSize large = tileSize(area.width() - column - gap, area.height());
        const QSize small = tileSize(column, (area.height() - 2 * gap) / 3);
        // Centres the stack of three. With an area height of 700, a gap of 10 and tiles 200 high,
        // it starts 40 below the top and each tile follows 210 after the last.
        int y = area.top() + (area.height() - 3 * small.height() - 2 * gap) / 2;
        for (int slot = 0; slot < int(m_tiles.size()); ++slot) {
            QuadTile *tile = m_tiles[size_t(slot)];
            if (!tile)
                continue;
            // The active slot does not advance y, so the others close up in slot order without a
            // hole.
            if (slot == m_active) {
                tile->setGeometry(QRect(area.topLeft() + QPoint(0, (area.height() - large.height()) / 2), large));
                continue;
            }
            // QRect::right() is left + width - 1, so the 1 is added back to align the column with
            // the true edge.
            tile->setGeometry(QRect(QPoint(area.right() + 1 - column, y), small));
            y += small.height() + gap;
        }
    } else {
        const QSize size = tileSize((area.width() - gap) / 2, (area.height() - gap) / 2);
        const QSize grid(2 * size.width() + gap, 2 * size.height() + gap);
        const QPoint origin = area.topLeft() + QPoint((area.width() - grid.width()) / 2, (area.height() - grid.height()) / 2);
        // Slots run row by row. With tiles of 320 x 180 and a gap of 10, slot 2 sits at (0, 190)
        // from the origin and slot 3 at (330, 190).
        for (int slot = 0; slot < int(m_tiles.size()); ++slot)
            if (QuadTile *tile = m_tiles[size_t(slot)])
                tile->setGeometry(QRect(origin + QPoint(slot % 2 * (size.width() + gap), slot / 2 * (size.height() + gap)), size));
    }
}

void QuadViewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void QuadViewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard goes to the page's root unless a control has it already.
    if (!isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void QuadViewScreen::setCovered(bool covered)
{
    // openActiveFullPlayer() sets m_covered itself, so a later call with true changes nothing and
    // keeps the handed over slot.
    if (covered == m_covered)
        return;
    m_covered = covered;
    // Cleared before the rebuild, which then makes that tile live again if the budget still
    // includes it. When something else covers the page, no slot is handed over and the live tiles
    // go on playing without sound.
    if (!covered)
        m_handedOver.reset();
    rebuild();
    if (!covered)
        setFocus(Qt::OtherFocusReason);
}

void QuadViewScreen::selectSlot(int slot)
{
    // m_active indexes the slots without a further check, so it must stay within 0 to 3.
    m_active = std::clamp(slot, 0, 3);
    showChrome();
    rebuild();
}

void QuadViewScreen::moveActive(int dx, int dy)
{
    selectSlot(quadMoveActive(m_active, m_focusMode, dx, dy));
}

void QuadViewScreen::setConnectionBudget(int budget)
{
    // The clamped value is what gets applied and stored. Tiles that drop out of the live list stay
    // in place and are told that they are queued.
    m_budget = clampConnectionBudget(budget);
    showChrome();
    rebuild();
    if (m_store)
        m_store->setConnectionBudget(m_budget);
}

void QuadViewScreen::toggleFocusMode()
{
    m_focusMode = !m_focusMode;
    rebuild();
}

void QuadViewScreen::showChrome()
{
    setChromeVisible(true);
}

void QuadViewScreen::setChromeVisible(bool visible)
{
    if (visible == m_chromeVisible)
        return;
    m_chromeVisible = visible;
    for (auto [bar, fade] : {std::pair{m_chrome->topBar(), m_fadeTop}, std::pair{m_chrome->bottomBar(), m_fadeBottom}}) {
        fade->stop();
        // Drops the hide() left over from an interrupted fade-out; it would otherwise hide the bar
        // at the end of the fade-in.
        disconnect(fade, &QPropertyAnimation::finished, nullptr, nullptr);
        // Starts from the present opacity, so reversing a fade halfway does not make the bar jump.
        // The cast relies on the effect that fadeOf() installed.
        fade->setStartValue(static_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect())->opacity());
        fade->setEndValue(visible ? 1.0 : 0.0);
        if (visible) {
            bar->show();
            bar->raise();
        } else {
            // Hidden bars take neither the pointer nor the focus, from the first frame of the fade.
            if (bar->isAncestorOf(focusWidget()))
                setFocus(Qt::OtherFocusReason);
            bar->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Hiding waits for the end of the fade so that the bar stays visible while it fades.
            connect(fade, &QPropertyAnimation::finished, bar, &QWidget::hide);
        }
        bar->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
        fade->start();
    }
}

void QuadViewScreen::mousePressEvent(QMouseEvent *event)
{
    // A tap that no tile or control takes.
    if (event->button() == Qt::LeftButton)
        setChromeVisible(!m_chromeVisible);
    event->accept();
}

// Callers that want another active slot set m_active first, since the rebuild here uses it. The
// new slots are also stored as the last layout.
void QuadViewScreen::setSlots(const QuadSlots &slots)
{
    m_slots = slots;
    showChrome();
    rebuild();
    saveLastLayout();
}

void QuadViewScreen::saveLastLayout()
{
    if (m_store)
        m_store->saveLastLayout(quadSlotIds(m_slots));
}

void QuadViewScreen::replaceSlot(int slot)
{
    m_watch.runQuietly(pickOne(this, std::clamp(slot, 0, 3)));
}

QCoro::Task<> QuadViewScreen::pickOne(QPointer<QuadViewScreen> self, int slot)
{
    std::shared_ptr<ImageLoader> images;
    // Images are optional: if the loader's provider throws, the picker still opens with a null
    // loader.
    try {
        images = self->m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
    }
    const std::optional<Channel> picked =
        co_await showChannelPicker(self, self->m_args.channels, std::move(images), &self->m_watch.container());
    if (!self || !picked)
        co_return;
    // Copied after the picker has closed, so changes made to other slots in the meantime are kept.
    QuadSlots slots = self->m_slots;
    slots[size_t(slot)] = *picked;
    self->m_active = slot;
    self->setSlots(slots);
}

void QuadViewScreen::editAllSlots()
{
    m_watch.runQuietly(pickFour(this));
}

QCoro::Task<> QuadViewScreen::pickFour(QPointer<QuadViewScreen> self)
{
    std::shared_ptr<ImageLoader> images;
    try {
        images = self->m_watch.value(imageLoaderProvider);
    } catch (const std::exception &) {
    }
    const std::optional<QStringList> ids =
        co_await showQuadChannelPicker(self, self->m_args.channels, quadSlotIds(self->m_slots), std::move(images));
    if (!self || !ids)
        co_return;
    const QuadSlots slots = quadChannelsFromIds(self->m_byId, *ids);
    // An empty choice is accepted here: the active slot stays as it was and setSlots() clears the
    // page to its empty state.
    if (const int first = firstFilledSlot(slots); first >= 0)
        self->m_active = first;
    self->setSlots(slots);
}

void QuadViewScreen::openActiveFullPlayer()
{
    const std::optional<Channel> channel = m_slots[size_t(m_active)];
    Router *router = Router::of(this);
    if (!channel || !router)
        return;
    // The full player plays the same channel: the tile gives its connection back first, so a full pool
    // does not refuse the player, and takes it again once uncovered.
    m_handedOver = m_active;
    m_covered = true;
    rebuild();
    router->push(routes::play, *channel);
}

void QuadViewScreen::leave()
{
    if (Router *router = Router::of(this))
        router->pop();
}

}  // namespace velmora
