/*
 * Edits a working copy of a profile's face, colour and cap, and leaves the outcome in m_result or
 * m_deletion for the caller to read after closing. Choices change the members and call refresh(),
 * which repaints the preview, chips and swatches from them. The PIN, delete and avatar actions are
 * static coroutines started through report(); they hold the dialog by QPointer because it can go
 * away while they wait for a prompt or a reply. Saving runs through save() and finishSave(), with
 * the keeper's PIN in between when the cap guard demands it.
 */
#include "ui/screens/profiles/profile_edit_dialog.h"

#include "data/ai/ai_repo.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/profiles/profile_choices.h"
#include "ui/screens/profiles/profile_editor_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/text_prompt_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kChipColumns = 7;

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::Heading);
    return label;
}

QPushButton *textButton(const QString &text, LineGlyph glyph, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the name
    // field would then also click one of them.
    button->setAutoDefault(false);
    button->setIcon(lineIcon(glyph, AppColors::of(parent).primaryText));
    return button;
}

}  // namespace

// The working values are read from m_profile, not from the moved-from parameter, which relies on
// m_profile being declared before them. A new profile starts with the built-in emoji and colour,
// no cap and no avatar.
ProfileEditDialog::ProfileEditDialog(ProviderContainer &container, std::optional<Profile> profile, bool pinPassed,
                                     CapGuard guard, QWidget *parent)
    : QDialog(parent)
    , m_watch(container)
    , m_profile(std::move(profile))
    , m_pinPassed(pinPassed)
    , m_guard(std::move(guard))
    , m_emoji(m_profile ? m_profile->emoji : Profile::builtInDefault().emoji)
    , m_color(m_profile ? m_profile->colorValue : Profile::builtInDefault().colorValue)
    , m_maxRating(m_profile ? m_profile->maxRating : std::nullopt)
    , m_avatarPath(m_profile ? m_profile->avatarPath : std::nullopt)
{
    setObjectName(QStringLiteral("profileEditDialog"));
    setWindowTitle(m_profile ? QStringLiteral("Edit profile") : QStringLiteral("New profile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space6, space6, space6, space6);
    layout->setSpacing(space3);
    QLabel *title = plainLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileEditorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the content, which is created without a parent. The
    // content has a fixed width and the horizontal bar is off, so the minimum width set next
    // leaves extra room beside it for a vertical bar.
    scroll->setWidget(buildContent());
    scroll->setMinimumWidth(columnMessage + space4);
    // The stretch gives spare height to the scroll area; the action row stays outside it and so
    // remains in view.
    layout->addWidget(scroll, 1);
    layout->addLayout(buildActions());
    // Must come after buildContent(), because refresh() uses the preview and the avatar buttons
    // without null checks.
    refresh();
    m_name->setFocus();
}

QWidget *ProfileEditDialog::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("profileEditorContent"));
    content->setFixedWidth(columnMessage);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space3);
    m_name = new QLineEdit(m_profile ? m_profile->name : QString(), content);
    m_name->setObjectName(QStringLiteral("profileNameField"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    connect(m_name, &QLineEdit::returnPressed, this, &ProfileEditDialog::save);
    column->addWidget(m_name);
    m_preview = new AvatarPreview(content);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);
    column->addWidget(buildAvatarRow(content));
    column->addWidget(sectionLabel(QStringLiteral("Avatar"), content));
    column->addWidget(buildChips(content));
    column->addWidget(sectionLabel(QStringLiteral("Color"), content));
    column->addWidget(buildSwatches(content));
    column->addWidget(sectionLabel(QStringLiteral("Parental rating cap"), content));
    column->addWidget(buildRatingCap(content));
    // PINs are stored under the profile's id, which a new profile does not have yet.
    if (m_profile)
        column->addWidget(buildPinRow(content));
    column->addStretch();
    return content;
}

QWidget *ProfileEditDialog::buildAvatarRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_generate = new BusyButton(QStringLiteral("Generate AI avatar"), row);
    m_generate->setObjectName(QStringLiteral("generateAvatar"));
    m_generate->setProperty("tone", QStringLiteral("outlined"));
    m_generate->setAutoDefault(false);
    m_generate->setIcon(lineIcon(LineGlyph::sparkle, AppColors::of(parent).primaryText));
    // The coroutine gets the container as its own argument, so it can go on using it after the
    // dialog is gone.
    connect(m_generate, &QPushButton::clicked, this, [this] {
        report(generateAvatar(this, m_watch.container()));
    });
    m_useEmoji = textButton(QStringLiteral("Use emoji"), LineGlyph::close, row);
    m_useEmoji->setObjectName(QStringLiteral("useEmoji"));
    // Dropping the path is enough to bring the emoji back, since m_emoji is kept while an avatar
    // is shown.
    connect(m_useEmoji, &QPushButton::clicked, this, [this] { setAvatarPath(std::nullopt); });
    layout->addWidget(m_generate);
    layout->addWidget(m_useEmoji);
    layout->addStretch();
    return row;
}

QWidget *ProfileEditDialog::buildChips(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(space2);
    const QStringList &emoji = profileEmojiChoices();
    for (qsizetype i = 0; i < emoji.size(); ++i) {
        auto *chip = new EmojiChip(emoji[i], box);
        connect(chip, &QAbstractButton::clicked, this, [this, e = emoji[i]] { chooseEmoji(e); });
        // Fills row by row: with seven columns, chip 9 lands in row 1, column 2.
        grid->addWidget(chip, int(i / kChipColumns), int(i % kChipColumns));
        m_chips.append(chip);
    }
    // The empty column after the last chip takes the spare width, which keeps the chips packed to
    // the left.
    grid->setColumnStretch(kChipColumns, 1);
    return box;
}

QWidget *ProfileEditDialog::buildSwatches(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space3);
    for (const QRgb color : profileColorChoices()) {
        auto *swatch = new ColorSwatch(color, box);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { chooseColor(color); });
        row->addWidget(swatch);
        m_swatches.append(swatch);
    }
    row->addStretch();
    return box;
}

// Builds the cap box from the choices the guard permits. With a keeper every cap is offered and
// save() asks for the PIN; without one the list stops at the guard's ceiling, if it gives one.
QWidget *ProfileEditDialog::buildRatingCap(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space1);
    // With nobody above the cap, a capped user must not be able to choose past it.
    const std::optional<QString> ceiling = m_guard.keeper ? std::nullopt : m_guard.ceiling(m_profile);
    const QStringList choices = ratingCapChoicesUpTo(ceiling);
    // A new profile starts at the ceiling, because its default of no cap is not among the choices
    // then.
    if (!m_profile && ceiling)
        m_maxRating = ceiling;
    m_rating = new QComboBox(box);
    m_rating->setObjectName(QStringLiteral("ratingCap"));
    m_rating->addItems(choices);
    // indexOf() gives -1 for a cap that is not in the list; the max turns that into the first
    // entry.
    m_rating->setCurrentIndex(std::max<qsizetype>(0, choices.indexOf(m_maxRating.value_or(kNoRatingLimit))));
    // Connected after the starting index is set, so filling the box does not write to m_maxRating;
    // a later choice does. "No limit" is stored as an empty optional, not as its label.
    connect(m_rating, &QComboBox::currentTextChanged, this, [this](const QString &cap) {
        m_maxRating = cap == kNoRatingLimit ? std::nullopt : std::optional<QString>(cap);
    });
    column->addWidget(m_rating, 0, Qt::AlignLeft);
    if (ceiling) {
        m_ratingNote = new QLabel(QStringLiteral("Higher caps need an app PIN, and none is set."), box);
        m_ratingNote->setObjectName(QStringLiteral("ratingCapNote"));
        m_ratingNote->setWordWrap(true);
        setTextRole(m_ratingNote, TextRole::Secondary);
        column->addWidget(m_ratingNote);
    }
    return box;
}

QWidget *ProfileEditDialog::buildPinRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sectionLabel(QStringLiteral("PIN"), row));
    layout->addStretch();
    m_setPin = textButton(QStringLiteral("Set / change"), LineGlyph::lock, row);
    m_setPin->setObjectName(QStringLiteral("setProfilePin"));
    m_clearPin = new QPushButton(QStringLiteral("Clear"), row);
    m_clearPin->setObjectName(QStringLiteral("clearProfilePin"));
    m_clearPin->setFlat(true);
    m_clearPin->setAutoDefault(false);
    // The handlers keep their own copy of the profile as it was when the editor opened; edits made
    // since do not reach the PIN steps.
    const Profile profile = *m_profile;
    connect(m_setPin, &QPushButton::clicked, this, [this, profile] {
        report(setPin(this, m_watch.container(), profile));
    });
    connect(m_clearPin, &QPushButton::clicked, this, [this, profile] {
        report(clearPin(this, m_watch.container(), profile));
    });
    layout->addWidget(m_setPin);
    layout->addWidget(m_clearPin);
    return row;
}

QLayout *ProfileEditDialog::buildActions()
{
    auto *row = new QHBoxLayout;
    // The built-in profile gets no "Delete": it is the one that takes over when the current
    // profile is removed.
    if (m_profile && m_profile->id != QLatin1String("default")) {
        m_delete = new QPushButton(QStringLiteral("Delete"), this);
        m_delete->setObjectName(QStringLiteral("deleteProfile"));
        m_delete->setFlat(true);
        m_delete->setProperty("tone", QStringLiteral("danger"));
        m_delete->setAutoDefault(false);
        const Profile profile = *m_profile;
        connect(m_delete, &QPushButton::clicked, this, [this, profile] {
            report(deleteProfile(this, m_watch.container(), profile));
        });
        row->addWidget(m_delete);
    }
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveProfile"));
    // Enter in the name field already calls save() through returnPressed; as an auto-default
    // button this one could run it a second time.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &ProfileEditDialog::save);
    row->addWidget(cancel);
    row->addWidget(m_save);
    return row;
}

ProfileDraft ProfileEditDialog::draft() const
{
    return ProfileDraft{m_name->text().trimmed(), m_emoji, m_color, m_maxRating, m_avatarPath};
}

void ProfileEditDialog::chooseEmoji(const QString &emoji)
{
    m_emoji = emoji;
    refresh();
}

void ProfileEditDialog::chooseColor(qint64 colorValue)
{
    m_color = colorValue;
    refresh();
}

void ProfileEditDialog::setAvatarPath(std::optional<QString> path)
{
    m_avatarPath = std::move(path);
    refresh();
}

// An empty or blank name leaves the editor open. If the guard wants its keeper and there is one,
// the save continues in saveBehindKeeper() after the PIN. Without a keeper, a cap that raisesCap()
// finds above the ceiling is refused and the editor stays open; otherwise the save goes through.
void ProfileEditDialog::save()
{
    if (m_name->text().trimmed().isEmpty())
        return;
    if (m_guard.needsKeeper(m_profile, m_maxRating)) {
        if (m_guard.keeper) {
            report(saveBehindKeeper(this));
            return;
        }
        if (raisesCap(m_guard.ceiling(m_profile), m_maxRating))
            return;
    }
    finishSave();
}

void ProfileEditDialog::finishSave()
{
    // Stored before accept(), so the result is there as soon as the dialog reports that it has
    // finished.
    m_result = draft();
    accept();
}

// Reads self unchecked at the start because save() calls it on a live dialog and a QCoro task runs
// at once up to its first suspension. The guard is copied so that the keeper's name and PIN gate
// do not depend on the dialog during the prompt.
QCoro::Task<> ProfileEditDialog::saveBehindKeeper(QPointer<ProfileEditDialog> self)
{
    const CapGuard guard = self->m_guard;
    const QString reason = self->m_profile
                               ? QStringLiteral("A profile with a rating cap is in use: raising or removing a cap "
                                                "needs this PIN.")
                               : QStringLiteral("A profile with a rating cap is in use: adding a profile needs this PIN.");
    const bool passed = co_await PinPromptDialog::ask(self.data(), guard.keeperName, guard.keeper, reason);
    // The dialog may have been destroyed while the prompt was open, so a right PIN alone is not
    // enough to go on.
    if (passed && self)
        self->finishSave();
}

// Brings the widgets in line with the members; every change to the face, colour or busy state has
// to end here to become visible.
void ProfileEditDialog::refresh()
{
    // The colour is kept as a positive 64-bit number: 0xFFFF6A4A is 4294928970, too large for a
    // signed 32-bit int. Going through quint32 keeps all 32 bits, alpha included.
    const QColor color = QColor::fromRgba(QRgb(quint32(m_color)));
    m_preview->show(m_emoji, color, m_avatarPath.value_or(QString()));
    for (EmojiChip *chip : m_chips)
        chip->setChosen(chip->emoji() == m_emoji, color);
    // A colour outside the offered ones leaves every swatch unmarked, yet it is kept and saved as
    // it is.
    for (ColorSwatch *swatch : m_swatches)
        swatch->setChosen(qint64(swatch->color()) == m_color);
    m_useEmoji->setVisible(m_avatarPath.has_value());
    m_generate->setBusy(m_generating);
}

void ProfileEditDialog::report(QCoro::Task<> step)
{
    m_watch.run(std::move(step), [this](const QString &why) { showSnack(why); });
}

void ProfileEditDialog::showSnack(const QString &message) const
{
    // Shown on the parent when there is one, so the message does not depend on the dialog staying
    // open.
    showSnackBar(parentWidget() ? parentWidget() : this, message);
}

// Gives true without asking when the PIN was entered before the editor opened. A PIN entered here
// is not remembered in m_pinPassed, so the next PIN or delete action goes through passProfilePin()
// again.
QCoro::Task<bool> ProfileEditDialog::passPin(QPointer<ProfileEditDialog> self, ProviderContainer &container,
                                             Profile profile)
{
    if (!self)
        co_return false;
    if (self->m_pinPassed)
        co_return true;
    const bool passed = co_await passProfilePin(self.data(), container, profile);
    co_return passed;
}

// Two prompts follow each other: the current PIN, then the new one. The dialog is needed as their
// parent, but once the new PIN is typed only the container and the copied profile are used, so it
// is stored even if the editor has closed meanwhile.
QCoro::Task<> ProfileEditDialog::setPin(QPointer<ProfileEditDialog> self, ProviderContainer &container, Profile profile)
{
    const bool passed = co_await passPin(self, container, profile);
    if (!passed || !self)
        co_return;
    const QString title = QStringLiteral("New PIN for ") + profile.name;
    const std::optional<QString> pin = co_await NewPinDialog::ask(self.data(), title);
    if (!pin)
        co_return;
    const auto key = profilePinProvider(profile.id);
    const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
    co_await pins->set(*pin);
}

QCoro::Task<> ProfileEditDialog::clearPin(QPointer<ProfileEditDialog> self, ProviderContainer &container, Profile profile)
{
    // No check of self is needed after this, since clearing works through the container and the
    // profile's id alone.
    const bool passed = co_await passPin(self, container, profile);
    if (!passed)
        co_return;
    const auto key = profilePinProvider(profile.id);
    const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
    co_await pins->clear();
}

// Goes through up to three gates in order: the profile's own PIN, the keeper's PIN when the guard
// is active and has a keeper, then the confirmation. Giving up at one of them leaves the profile
// and the editor as they were.
QCoro::Task<> ProfileEditDialog::deleteProfile(QPointer<ProfileEditDialog> self, ProviderContainer &container,
                                               Profile profile)
{
    if (!co_await passPin(self, container, profile) || !self)
        co_return;
    // A capped profile must not get round its cap by deleting itself, nor remove those above it.
    const CapGuard guard = self->m_guard;
    QString guardPinKey;
    if (guard.guards() && guard.keeper) {
        const QString reason = QStringLiteral("A profile with a rating cap is in use: deleting a profile needs this PIN.");
        const bool passed = co_await PinPromptDialog::ask(self.data(), guard.keeperName, guard.keeper, reason);
        if (!passed || !self)
            co_return;
        // Read after the prompt has succeeded, because the keeper may accept any of several PINs
        // and this names the one that matched.
        guardPinKey = guard.keeper->matchedKey();
    }
    // Deleting wipes the profile's favourites, recents, resume positions and downloads list.
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const ConfirmOptions question{
        .title = QStringLiteral("Delete ") + profile.name + u'?',
        .message = QStringLiteral("Its favourites, recently watched channels, resume positions and downloads list "
                                  "are deleted with it."),
        .confirmLabel = QStringLiteral("Delete"),
        .destructive = true};
    const bool confirmed = co_await ConfirmDialog::ask(self.data(), question);
    if (!confirmed)
        co_return;
    // Read before the removal, which can change which profile is current.
    const bool wasCurrent = container.read(currentProfileIdProvider) == profile.id;
    const auto profiles = container.notifier(profilesProvider);
    co_await profiles->remove(profile.id);
    if (!self)
        co_return;
    // Set before reject(), which closes the dialog. m_result stays empty, so the caller tells a
    // deletion from a plain "Cancel" by deletion().
    self->m_deletion = ProfileDeletion{wasCurrent, guardPinKey};
    self->reject();
}

// Checks the AI settings, asks for a description, then has the picture made. Each wait can outlive
// the dialog, so self is tested again after every co_await before it is used.
QCoro::Task<> ProfileEditDialog::generateAvatar(QPointer<ProfileEditDialog> self, ProviderContainer &container)
{
    const std::shared_ptr<AiRepo> ai = co_await container.readAsync(aiRepoProvider);
    if (!self)
        co_return;
    if (!ai->settings().configured() || !ai->settings().enableImages) {
        self->showSnack(QStringLiteral("Add an OpenAI key in Settings → AI to generate avatars."));
        co_return;
    }
    // A stored profile is described by its saved name, a new one by what is typed so far: "Kids"
    // suggests "a friendly Kids avatar".
    const QString name = self->m_profile ? self->m_profile->name : self->m_name->text();
    const TextPromptOptions prompt{.title = QStringLiteral("Describe your avatar"),
                                   .text = QStringLiteral("a friendly ") + name + QStringLiteral(" avatar"),
                                   .hint = QStringLiteral("e.g. a smiling fox in sunglasses"),
                                   .confirmLabel = QStringLiteral("Generate")};
    const std::optional<QString> subject = co_await TextPromptDialog::ask(self.data(), prompt);
    if (!self || !subject || subject->isEmpty())
        co_return;
    // Set only after the prompt, so cancelling it or leaving it empty never shows the button as
    // busy.
    self->m_generating = true;
    self->refresh();
    const std::optional<QString> path = co_await ai->generateAvatar(*subject);
    if (!self)
        co_return;
    // Reset before both outcomes: setAvatarPath() refreshes the widgets itself, while the failure
    // branch has to call refresh() to end the busy state. On failure an earlier avatar stays in
    // place.
    self->m_generating = false;
    if (path)
        self->setAvatarPath(*path);
    else {
        self->refresh();
        self->showSnack(QStringLiteral("Avatar generation failed."));
    }
}

}  // namespace velmora
