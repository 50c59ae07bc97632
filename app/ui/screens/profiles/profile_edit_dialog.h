#pragma once

// The profile editor: name, face (emoji or generated avatar), colour, rating cap and, for a stored
// profile, its PIN and "Delete". "Save" closes it with a draft; everything else closes it with none.
// PIN changes, clearing and deleting happen at once, behind the profile's current PIN when it has one and
// it was not entered before the editor opened. While a capped profile is current, saving a new profile or
// a raised cap, and deleting any profile, ask the guard's keeper first; with no keeper only caps up to the
// ceiling are offered, and a delete goes on.

#include "data/profiles/cap_guard.h"
#include "data/profiles/profile.h"
#include "platform/state/watch.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class AvatarPreview;
class BusyButton;
class ColorSwatch;
class EmojiChip;

// What "Save" hands back: the trimmed name and the chosen face, colour and cap (none = no limit).
struct ProfileDraft
{
    QString name;
    QString emoji;
    qint64 colorValue = 0;
    std::optional<QString> maxRating;
    std::optional<QString> avatarPath;  // none: the emoji shows

    bool operator==(const ProfileDraft &) const = default;
};

// What "Delete" did, once the profile is gone.
struct ProfileDeletion
{
    // It was the current profile: "default" took its place.
    bool wasCurrent = false;
    // The key of the PIN the cap guard took for the delete ("pin_hash", "pin.<id>"); empty when none was asked.
    QString guardPinKey;
};

class ProfileEditDialog : public QDialog
{
    Q_OBJECT
public:
    // No profile: a new one. pinPassed: the profile's PIN was entered already, so it is not asked again.
    ProfileEditDialog(ProviderContainer &container, std::optional<Profile> profile, bool pinPassed = false,
                      CapGuard guard = {}, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<ProfileDraft> &result() const { return m_result; }
    // Set when the editor closed because its profile was deleted.
    [[nodiscard]] const std::optional<ProfileDeletion> &deletion() const { return m_deletion; }
    [[nodiscard]] ProfileDraft draft() const;

    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] const QList<EmojiChip *> &emojiChips() const { return m_chips; }
    [[nodiscard]] const QList<ColorSwatch *> &swatches() const { return m_swatches; }
    [[nodiscard]] QComboBox *ratingBox() const { return m_rating; }
    // Why the caps stop where they do; null when every cap is offered.
    [[nodiscard]] QLabel *ratingNote() const { return m_ratingNote; }
    [[nodiscard]] AvatarPreview *preview() const { return m_preview; }
    [[nodiscard]] BusyButton *generateButton() const { return m_generate; }
    [[nodiscard]] QPushButton *useEmojiButton() const { return m_useEmoji; }
    // Null for a new profile.
    [[nodiscard]] QPushButton *setPinButton() const { return m_setPin; }
    [[nodiscard]] QPushButton *clearPinButton() const { return m_clearPin; }
    // Null for a new profile and for the built-in one.
    [[nodiscard]] QPushButton *deleteButton() const { return m_delete; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] bool isGenerating() const { return m_generating; }

    void chooseEmoji(const QString &emoji);
    void chooseColor(qint64 colorValue);
    // As "Save": behind the keeper's PIN when the cap needs it.
    void save();

private:
    [[nodiscard]] QWidget *buildContent();
    [[nodiscard]] QWidget *buildAvatarRow(QWidget *parent);
    [[nodiscard]] QWidget *buildChips(QWidget *parent);
    [[nodiscard]] QWidget *buildSwatches(QWidget *parent);
    [[nodiscard]] QWidget *buildRatingCap(QWidget *parent);
    [[nodiscard]] QWidget *buildPinRow(QWidget *parent);
    [[nodiscard]] QLayout *buildActions();
    void refresh();
    void setAvatarPath(std::optional<QString> path);
    void showSnack(const QString &message) const;
    // Runs a step of the editor; its failure shows in a snack bar.
    void report(QCoro::Task<> step);

    // Each asks the profile's current PIN first when it has one; a wrong PIN or "Cancel" changes nothing.
    [[nodiscard]] static QCoro::Task<bool> passPin(QPointer<ProfileEditDialog> self, ProviderContainer &container,
                                                   Profile profile);
    static QCoro::Task<> setPin(QPointer<ProfileEditDialog> self, ProviderContainer &container, Profile profile);
    static QCoro::Task<> clearPin(QPointer<ProfileEditDialog> self, ProviderContainer &container, Profile profile);
    static QCoro::Task<> deleteProfile(QPointer<ProfileEditDialog> self, ProviderContainer &container, Profile profile);
    static QCoro::Task<> generateAvatar(QPointer<ProfileEditDialog> self, ProviderContainer &container);
    static QCoro::Task<> saveBehindKeeper(QPointer<ProfileEditDialog> self);
    void finishSave();

    Watch m_watch;
    std::optional<Profile> m_profile;
    bool m_pinPassed;
    CapGuard m_guard;
    QString m_emoji;
    qint64 m_color;
    std::optional<QString> m_maxRating;
    std::optional<QString> m_avatarPath;
    bool m_generating = false;
    std::optional<ProfileDraft> m_result;
    std::optional<ProfileDeletion> m_deletion;

    QLineEdit *m_name = nullptr;
    AvatarPreview *m_preview = nullptr;
    BusyButton *m_generate = nullptr;
    QPushButton *m_useEmoji = nullptr;
    QList<EmojiChip *> m_chips;
    QList<ColorSwatch *> m_swatches;
    QComboBox *m_rating = nullptr;
    QLabel *m_ratingNote = nullptr;
    QPushButton *m_setPin = nullptr;
    QPushButton *m_clearPin = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
};

}  // namespace velmora
