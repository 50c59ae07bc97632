#pragma once

// Links the Plex account from the settings page: a wait while the account service hands out a short code,
// then the code dialog, while the token is awaited in the background. The wait holds the container, never
// the page: closing the code dialog or leaving the page does not stop it, so authorising in the browser
// afterwards still links the account. Quitting the application cancels it. The page is told, through
// snack bars, only while it is still shown.

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace velmora {

class ProviderContainer;

class PlexCodeDialog : public QDialog
{
    Q_OBJECT
public:
    PlexCodeDialog(const QString &code, const QString &linkPage, const QString &serviceName, QWidget *parent);

    [[nodiscard]] QString code() const;
    [[nodiscard]] QPushButton *copyCodeButton() const { return m_copyCode; }
    [[nodiscard]] QPushButton *copyUrlButton() const { return m_copyUrl; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_code;
    QPushButton *m_copyCode;
    QPushButton *m_copyUrl;
    QPushButton *m_cancel;
};

[[nodiscard]] QCoro::Task<> runPlexPinFlow(QPointer<QWidget> page, QPointer<ProviderContainer> container);

}  // namespace velmora
