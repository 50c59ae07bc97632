/*
 * Shows the profiles as a grid of tiles, either to pick one or, in manage mode, to add, edit and
 * switch between them. The profiles provider feeds showProfiles, which keeps the list and fills
 * the tile model; an activated tile comes back as an id and is looked up in that list. Picking and
 * editing are coroutines started through m_watch, and their failures end in a snack bar. They can
 * outlast the screen, so they hold it in a QPointer and test it before touching it after a wait.
 * m_pinPassed remembers whose PIN has been entered, so manage mode doesn't ask for it again.
 */
#include "ui/screens/profiles/profiles_screen.h"

#include "data/profiles/cap_guard.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profile_pick.h"
#include "data/profiles/profiles_notifier.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/profiles/profile_edit_dialog.h"
#include "ui/screens/profiles/profile_tile_delegate.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/state_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kProfileColumns = 3;
const QString kTitle = QStringLiteral("Who's watching?");

// A profile without an avatar path gets an empty URL, and the delegate then falls back to the
// glyph.
Tile tileOfProfile(const Profile &profile)
{
    return Tile{.id = profile.id,
                .title = profile.name,
                .glyph = profile.emoji,
                .image = profile.avatarPath ? QUrl::fromLocalFile(*profile.avatarPath) : QUrl(),
                .tint = profile.color()};
}

}  // namespace

ProfilesScreen::ProfilesScreen(ProviderContainer &container, bool manage, std::function<void()> onPicked,
                               QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_manage(manage)
    , m_onPicked(std::move(onPicked))
    , m_tiles(new TileListModel(this))
    , m_grid(new TileGridView(this))
    , m_delegate(new ProfileTileDelegate(manage, m_grid))
{
    setObjectName(QStringLiteral("ProfilesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Built ahead of the state view, which takes the finished body as its content.
    QWidget *body = buildGrid();
    if (m_manage) {
        auto *bar = new PageBar(kTitle, this);
        bar->setContentsMargins(space4, space2, space4, space2);
        auto *add = new IconButton(LineGlyph::personAdd, QStringLiteral("Add profile"), bar);
        add->setObjectName(QStringLiteral("addProfile"));
        connect(add, &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });
        bar->addAction(add);
        m_add = add;
        layout->addWidget(bar);
    }
    m_state = new StateView(body, StateView::Skeleton::Grid, {}, this);
    m_state->setErrorPrefix(QStringLiteral("Error: "));
    layout->addWidget(m_state, 1);
    m_state->bind(m_watch, profilesProvider, [this](const QList<Profile> &profiles) { showProfiles(profiles); });
    // setCurrentId only stores the id and the model hasn't changed, so the viewport has to be told
    // to repaint or the ring would stay on the former profile.
    m_watch(currentProfileIdProvider, [this](const QString &id) {
        m_delegate->setCurrentId(id);
        m_grid->viewport()->update();
    });
}

// The stretches above and below centre the content vertically. The title goes in here only for the
// picker, as manage mode has it in the page bar.
QWidget *ProfilesScreen::buildGrid()
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->addStretch();
    if (!m_manage) {
        auto *title = new QLabel(kTitle, body);
        title->setAlignment(Qt::AlignCenter);
        setTextRole(title, TextRole::Display);
        column->addWidget(title);
        column->addSpacing(space6);
    }
    m_grid->setObjectName(QStringLiteral("profileTiles"));
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_tiles);
    m_grid->setFitsContent(true);
    m_grid->setSpacing(space2);
    // Three columns: the grid is as wide as three tiles and the layout's slack.
    const QSize tile = m_delegate->sizeHint({}, {}) + QSize(space2, space2);
    // Were a tile 180 wide and the spacing 8, each column would take 188, making 3 * 188 + 16 =
    // 580 plus the frame on both sides. A narrower grid would wrap the third tile.
    m_grid->setFixedWidth(kProfileColumns * tile.width() + 2 * space2 + 2 * m_grid->frameWidth());
    // Both need the filter: mouse and tooltip events arrive at the viewport, key presses at the
    // grid itself.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);
    column->addStretch();
    connect(m_grid, &TileGridView::tileActivated, this, [this](const QModelIndex &index) {
        activate(index.data(TileListModel::IdRole).toString());
    });
    // The grid is sized to its content, so a new set of tiles can change its height; the layout
    // asks for the size again only after updateGeometry.
    connect(m_tiles, &QAbstractItemModel::modelReset, m_grid, &QWidget::updateGeometry);
    return body;
}

void ProfilesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusIfTopRoute(m_grid);
}

void ProfilesScreen::showProfiles(const QList<Profile> &profiles)
{
    // Stored before the model is filled, so that each profile id the grid can report already has
    // its entry here.
    m_profiles = profiles;
    QList<Tile> tiles;
    for (const Profile &profile : profiles)
        tiles.append(tileOfProfile(profile));
    // The add tile is in the model but not in m_profiles, so profileAt finds nothing for it and it
    // can't be edited.
    if (m_manage)
        tiles.append(Tile{.id = kAddTileId, .title = QStringLiteral("Add profile")});
    m_tiles->setItems(tiles);
}

// Returns a copy, which stays valid when showProfiles replaces the list. Nothing comes back for
// the add tile or for an id that has left the list.
std::optional<Profile> ProfilesScreen::profileAt(const QModelIndex &index) const
{
    const QString id = index.data(TileListModel::IdRole).toString();
    for (const Profile &profile : m_profiles)
        if (profile.id == id)
            return profile;
    return std::nullopt;
}

void ProfilesScreen::activate(const QString &tileId)
{
    if (m_manage && tileId == kAddTileId) {
        edit(std::nullopt);
        return;
    }
    const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile &p) { return p.id == tileId; });
    if (found == m_profiles.cend())
        return;
    // pick takes the profile by value, so its copy survives a change to m_profiles while the
    // coroutine waits.
    m_watch.run(pick(this, m_watch.container(), *found), [this](const QString &why) { reportFailure(why); });
}

// No profile means a new one is to be created. Outside manage mode the call does nothing.
void ProfilesScreen::edit(const std::optional<Profile> &profile)
{
    if (!m_manage)
        return;
    m_watch.run(editProfile(this, m_watch.container(), profile), [this](const QString &why) { reportFailure(why); });
}

void ProfilesScreen::reportFailure(const QString &message)
{
    showSnackBar(this, message);
}

// True only in manage mode, over the pencil of a tile that stands for a real profile. The add tile
// shares the geometry but paints no pencil, so the last lookup rules it out.
bool ProfilesScreen::editAt(const QPoint &viewportPos)
{
    const QModelIndex index = m_grid->indexAt(viewportPos);
    if (!m_manage || !index.isValid() || !ProfileTileDelegate::editButtonRect(m_grid->visualRect(index)).contains(viewportPos))
        return false;
    return profileAt(index).has_value();
}

bool ProfilesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        // Qt reports the second press of a double click as MouseButtonDblClick, so both kinds must
        // be caught or that press would reach the tile.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The pencil takes its own click: the tile under it must not be picked as well.
            m_pressedOnPencil = mouse->button() == Qt::LeftButton && editAt(mouse->position().toPoint());
            if (m_pressedOnPencil)
                return true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            // Only a release whose press was taken on a pencil is handled here. It is swallowed
            // even when the pointer has moved off, which cancels the edit without letting the grid
            // see half a click.
            if (!m_pressedOnPencil)
                break;
            m_pressedOnPencil = false;
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (editAt(at))
                edit(profileAt(m_grid->indexAt(at)));
            return true;
        }
        case QEvent::ToolTip: {
            const auto *help = static_cast<QHelpEvent *>(event);
            if (editAt(help->pos())) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Edit"), m_grid->viewport());
                return true;
            }
            break;
        }
        default: break;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress && m_manage) {
        // The keyboard's way to the pencil.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_E || key == Qt::Key_Menu) {
            // On the add tile, or with no current tile, there is no profile to edit and the key
            // goes on to the grid.
            if (const std::optional<Profile> profile = profileAt(m_grid->currentIndex())) {
                edit(profile);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The profile and the reason are taken by value because they must live in the coroutine's frame
// across the waits. False means the PIN wasn't entered or the screen went away first.
QCoro::Task<bool> ProfilesScreen::promptPin(Profile profile, QString reason)
{
    QPointer<ProfilesScreen> self(this);
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const auto key = profilePinProvider(profile.id);
    const std::shared_ptr<ProfilePinController> pins = co_await m_watch.container().readAsync(key);
    // The prompt needs this screen as its parent, so a screen deleted during the read ends the
    // attempt.
    if (!self)
        co_return false;
    const bool entered = co_await PinPromptDialog::ask(this, profile.name, pins, reason);
    co_return entered;
}

// Makes the profile current, after its PIN where one is needed, and then moves on. Static, with
// the container passed in, so that the switch can still finish once the screen is gone.
QCoro::Task<> ProfilesScreen::pick(QPointer<ProfilesScreen> self, ProviderContainer &container, Profile profile)
{
    // Read before the first wait, while the screen is certain to exist; the later steps rely on
    // these copies.
    const bool manage = self->m_manage;
    // The root view outlives its picker: the pick is told even when the picker went meanwhile.
    const std::function<void()> onPicked = self->m_onPicked;
    const auto key = profilePinProvider(profile.id);
    const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
    // Must be read before the switch below, after which it would be true for whichever profile was
    // picked. The choice between going back and going home depends on it.
    const bool isCurrent = container.read(currentProfileIdProvider) == profile.id;
    // The picker asks for a set PIN even when the profile is already current; manage mode asks
    // only on a change to another profile.
    if (pins->isSet() && (!manage || !isCurrent)) {
        if (!self)
            co_return;
        // Manage mode skips the prompt for a PIN already entered on this screen, while the picker
        // asks each time.
        if (!manage || !self->m_pinPassed.contains(profile.id)) {
            const bool entered = co_await self->promptPin(profile);
            if (!entered)
                co_return;
            if (self && manage)
                self->m_pinPassed.insert(profile.id);
        }
    }
    const auto current = container.notifier(currentProfileIdProvider);
    co_await current->set(profile.id);
    container.invalidate(profilesProvider);
    if (self)
        Q_EMIT self->picked(profile.id);
    // The picker's work ends with the callback, which runs whether or not the screen still exists.
    // Only manage mode navigates from here.
    if (!manage) {
        if (onPicked)
            onPicked();
        co_return;
    }
    if (!self)
        co_return;
    Router *router = Router::of(self);
    // Re-picking the current profile changes nothing below, so the screen just closes if there is
    // a page to return to. A real switch, or having nothing below, leads home instead.
    if (!isCurrent || !router || !router->hasPageBelow(self))
        self->leaveForHome();
    else
        router->popPage(self);
}

// The pages below belong to the profile that left: its player, a title above the new cap, a search.
void ProfilesScreen::leaveForHome()
{
    if (Router *router = Router::of(this))
        router->go(routes::root);
}

// Asks for the PIN of an existing profile, shows the editor and then writes what came of it: a
// deletion, a new profile or changes to the old one. A new profile has no PIN to ask for, so it
// goes straight to the editor.
QCoro::Task<> ProfilesScreen::editProfile(QPointer<ProfilesScreen> self, ProviderContainer &container,
                                          std::optional<Profile> profile)
{
    // Editing is guarded like deleting: otherwise a capped profile could lift its own cap.
    if (profile && !self->m_pinPassed.contains(profile->id)) {
        const bool passed = co_await passProfilePin(self.data(), container, *profile);
        if (!passed || !self)
            co_return;
        self->m_pinPassed.insert(profile->id);
    }
    // Read before the dialog is built because the dialog takes it over; the wait is why the screen
    // is tested again before its window is used as parent.
    CapGuard guard = co_await readCapGuard(container);
    if (!self)
        co_return;
    auto *dialog = new ProfileEditDialog(container, profile, profile.has_value(), std::move(guard), self->window());
    std::optional<ProfileDraft> draft;
    std::optional<ProfileDeletion> deletion;
    // Copies the outcome while the dialog still exists, so nothing reads the dialog after the
    // wait. Capturing the two locals by reference works because they sit in this coroutine's
    // frame, which stays suspended until the dialog is done.
    connect(dialog, &QDialog::finished, dialog, [dialog, &draft, &deletion] {
        draft = dialog->result();
        deletion = dialog->deletion();
    });
    co_await openAndWait(dialog);
    // Deleting a profile that wasn't in use needs no follow-up. When it was in use, another has
    // taken its place and may have a PIN of its own.
    if (deletion && deletion->wasCurrent)
        co_await enterInPlaceOf(self, container, *deletion);
    // Without a draft there is nothing to save, as after a deletion or a dismissed dialog.
    if (!draft)
        co_return;
    // From here on only the container is used, so the changes are written even if the screen
    // closed while the dialog was open.
    const auto profiles = container.notifier(profilesProvider);
    if (!profile) {
        const Profile created = co_await profiles->add(draft->name, draft->emoji, draft->colorValue, draft->maxRating);
        // The new profile gets its avatar in a second write: adding takes none.
        if (draft->avatarPath) {
            // Built from the profile that add returned, not from the draft, so the second write
            // updates that same entry.
            const Profile withAvatar = created.copyWith({.avatarPath = draft->avatarPath});
            co_await profiles->save(withAvatar);
        }
        co_return;
    }
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const Profile edited = profile->copyWith({.name = draft->name,
                                              .emoji = draft->emoji,
                                              .colorValue = draft->colorValue,
                                              .maxRating = draft->maxRating,
                                              .avatarPath = draft->avatarPath});
    co_await profiles->save(edited);
}

// Runs after the current profile was deleted and settles whether its successor may be entered: at
// once if it has no PIN or a PIN already entered covers it, otherwise after a prompt.
QCoro::Task<> ProfilesScreen::enterInPlaceOf(QPointer<ProfilesScreen> self, ProviderContainer &container,
                                             ProfileDeletion deletion)
{
    // The deletion has already happened, so this reads the successor rather than the deleted
    // profile.
    const Profile next = container.read(currentProfileProvider);
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const auto key = profilePinProvider(next.id);
    const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
    // The guard's prompt may already have taken this profile's PIN, or the app PIN, which stands above all.
    const bool vouched = deletion.guardPinKey == prefkeys::pinHash.text() || deletion.guardPinKey == pins->key()
                         || (self && self->m_pinPassed.contains(next.id));
    if (pins->isSet() && !vouched) {
        bool entered = false;
        // With the screen gone there is nowhere to prompt, so entered stays false and the case
        // ends like a refused PIN.
        if (self) {
            const QString reason = QStringLiteral("The profile in use was deleted: ") + next.name
                                   + QStringLiteral(" takes its place.");
            entered = co_await self->promptPin(next, reason);
        }
        if (!entered) {
            // The successor is already current, so simply returning would leave it in use without
            // its PIN; a new pick is required instead.
            container.notifier(profilePickProvider)->require();
            co_return;
        }
        if (self)
            self->m_pinPassed.insert(next.id);
    }
    if (self)
        self->leaveForHome();
}

}  // namespace velmora
