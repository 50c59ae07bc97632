#pragma once

// One signed-in device of the account: its platform glyph, its name (struck through once revoked, with
// "This device" for this one), version and when it was last seen, and the button that revokes it or,
// for this device, signs it out.

#include "data/account/sessions/session_info.h"
#include "platform/state/provider_container.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velmora {

class Spinner;

class DeviceTile : public QWidget
{
    Q_OBJECT
public:
    DeviceTile(ProviderContainer &container, SessionInfo session, const QDateTime &now, QWidget *parent = nullptr);

    // Asks first; then revokes, reloads the list, and for this device signs it out and opens "/login".
    void confirmAndRevoke();

    [[nodiscard]] const SessionInfo &session() const { return m_session; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] bool hasBadge() const;
    [[nodiscard]] bool isRevoking() const { return m_revoking; }
    // None for a revoked device.
    [[nodiscard]] QToolButton *revokeButton() const { return m_revoke; }

private:
    [[nodiscard]] QWidget *buildIcon();
    void setRevoking(bool revoking);
    static QCoro::Task<> revokeFlow(QPointer<DeviceTile> self, ProviderContainer &container, SessionInfo session);
    static QCoro::Task<> signOutHere(QPointer<QWidget> page, ProviderContainer &container);

    ProviderContainer &m_container;
    SessionInfo m_session;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_badge = nullptr;
    QToolButton *m_revoke = nullptr;
    Spinner *m_spinner = nullptr;
    bool m_revoking = false;
};

}  // namespace velmora
