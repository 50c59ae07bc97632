#pragma once

// "/devices": the account's signed-in devices as the server keeps them, revoked ones for 14 days, each
// with a way to revoke it (or, for this device, to sign it out). The refresh action and F5 reload it.

#include "data/account/sessions/session_info.h"
#include "platform/state/watch.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class DeviceTile;

class DevicesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit DevicesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    void reload();

    [[nodiscard]] QList<DeviceTile *> tiles() const;
    [[nodiscard]] QString shownText() const;   // the empty or the failure wording, whichever shows
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }

private:
    [[nodiscard]] QWidget *buildFailure();
    [[nodiscard]] QWidget *buildList();
    void showSessions(const AsyncValue<QList<SessionInfo>> &sessions);
    void fill(const QList<SessionInfo> &sessions);

    Watch m_watch;
    QStackedWidget *m_body;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};

}  // namespace velmora
