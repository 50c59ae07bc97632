#pragma once

// "Who's watching?": the household's profiles in three columns. Picking one makes it current, behind its
// PIN when it has one. In manage mode ("/profiles") the current profile is never asked, and profiles are
// added, edited and deleted, each behind the profile's PIN, which one visit asks at most once; while a
// capped profile is current, adding one, raising a cap or deleting one also needs someone above the cap
// (cap_guard.h). The profile that takes a deleted current one's place is entered as a pick of it would be:
// behind its PIN, unless the guard just took that PIN or the app PIN; refused, the launch picker shows.
// In launch mode (the root view's picker) every PIN is asked, the current profile's too, since nobody has
// yet shown they are the one who used it last, and every pick ends the picker.

#include "data/profiles/profile.h"
#include "platform/state/watch.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace velmora {

class ProfileTileDelegate;
struct ProfileDeletion;
class StateView;
class TileGridView;
class TileListModel;

class ProfilesScreen : public QWidget
{
    Q_OBJECT
public:
    // onPicked: launch mode only, told of every pick.
    ProfilesScreen(ProviderContainer &container, bool manage, std::function<void()> onPicked = {},
                   QWidget *parent = nullptr);

    [[nodiscard]] bool manage() const { return m_manage; }
    [[nodiscard]] TileGridView *grid() const { return m_grid; }
    [[nodiscard]] TileListModel *tiles() const { return m_tiles; }
    [[nodiscard]] StateView *state() const { return m_state; }
    // The bar's "Add profile"; null in launch mode.
    [[nodiscard]] QAbstractButton *addButton() const { return m_add; }

    // As a click on the tile of that id (the add tile opens the editor for a new profile).
    void activate(const QString &tileId);
    // As the "Edit" pencil; no profile: a new one. Manage mode only.
    void edit(const std::optional<Profile> &profile);

Q_SIGNALS:
    // A pick went through: the profile is current now.
    void picked(const QString &profileId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] QWidget *buildGrid();
    void showProfiles(const QList<Profile> &profiles);
    [[nodiscard]] std::optional<Profile> profileAt(const QModelIndex &index) const;
    [[nodiscard]] bool editAt(const QPoint &viewportPos);
    void reportFailure(const QString &message);

    static QCoro::Task<> pick(QPointer<ProfilesScreen> self, ProviderContainer &container, Profile profile);
    // True only when the profile's PIN was entered right.
    [[nodiscard]] QCoro::Task<bool> promptPin(Profile profile, QString reason = {});
    static QCoro::Task<> editProfile(QPointer<ProfilesScreen> self, ProviderContainer &container,
                                     std::optional<Profile> profile);
    static QCoro::Task<> enterInPlaceOf(QPointer<ProfilesScreen> self, ProviderContainer &container,
                                        ProfileDeletion deletion);
    void leaveForHome();

    Watch m_watch;
    bool m_manage;
    std::function<void()> m_onPicked;
    QList<Profile> m_profiles;
    TileListModel *m_tiles;
    TileGridView *m_grid;
    ProfileTileDelegate *m_delegate;
    StateView *m_state = nullptr;
    QAbstractButton *m_add = nullptr;
    bool m_pressedOnPencil = false;
    // Profiles whose PIN was entered on this visit: they are not asked again.
    QSet<QString> m_pinPassed;
};

}  // namespace velmora
