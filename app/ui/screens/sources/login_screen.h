#pragma once

// "/login": signs this device in to the account server for the cloud copy of the local data; no
// provisioning here. The fields are checked before anything is sent, and a failure reads as on every form.

#include "platform/state/watch.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class FormState;

class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer &container, QWidget *parent = nullptr);

    void submit();
    void close();

    [[nodiscard]] QLineEdit *emailField() const { return m_email; }
    [[nodiscard]] QLineEdit *passwordField() const { return m_password; }
    [[nodiscard]] QLabel *serverLine() const { return m_server; }
    [[nodiscard]] QPushButton *signInButton() const { return m_signIn; }
    [[nodiscard]] FormState *form() const { return m_form; }
    [[nodiscard]] QPushButton *otherProviderButton() const { return m_other; }
    [[nodiscard]] QPushButton *skipButton() const { return m_skip; }

private:
    Watch m_watch;
    QLabel *m_server;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QPushButton *m_signIn;
    QPushButton *m_other = nullptr;
    QPushButton *m_skip = nullptr;
    FormState *m_form;
    bool m_noServer = false;
};

}  // namespace velmora
