#pragma once

// "/devices": the account's signed-in devices as the server keeps them, revoked ones for 14 days, each
// with a way to revoke it (or, for this device, to sign it out). The list loads as the page opens; the
// refresh action and F5 reload it. A reload that fails leaves the rows it had on screen, saying why and
// when they were loaded.

#include "data/account/sessions/sessions_repo.h"
#include "platform/state/watch.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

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
    // Over rows kept from an earlier load: the failure and when they were loaded; empty when they are fresh.
    [[nodiscard]] QString staleText() const;

private:
    [[nodiscard]] QWidget *buildFailure();
    [[nodiscard]] QWidget *buildList();
    void showSessions(const AsyncValue<LoadedSessions> &sessions);
    void fill(const LoadedSessions &loaded);

    Watch m_watch;
    QStackedWidget *m_body;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_stale = nullptr;
    QLabel *m_staleText = nullptr;
    std::optional<QDateTime> m_rowsLoadedAt;  // while rows of a load are on screen
};

}  // namespace velmora
