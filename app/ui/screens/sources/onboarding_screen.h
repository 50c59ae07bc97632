#pragma once

// The first-run screen, shown in place of the homes while no source exists: sign in to the account (which
// provisions its sources), sign in with a phone, a password-reset mail, or add a source by hand. On a
// television the phone comes first and the password form waits for "I have a password". The arrow keys
// move between its controls and Enter presses the focused one.

#include "platform/state/watch.h"
#include "ui/screens/sources/sign_in_texts.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

struct RememberedSignIn;

class OnboardingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingScreen(ProviderContainer &container, QWidget *parent = nullptr);

    void signIn();
    void forgotPassword();

    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QLineEdit *emailField() const { return m_email; }
    [[nodiscard]] QLineEdit *passwordField() const { return m_password; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *subtitleLabel() const { return m_subtitle; }
    [[nodiscard]] QLabel *emailProblemLabel() const { return m_emailProblem; }
    [[nodiscard]] QLabel *passwordProblemLabel() const { return m_passwordProblem; }
    [[nodiscard]] QPushButton *signInButton() const { return m_signIn; }
    [[nodiscard]] QPushButton *phoneButton() const { return m_phone; }
    [[nodiscard]] QPushButton *forgotButton() const { return m_forgot; }
    [[nodiscard]] QPushButton *havePasswordButton() const { return m_havePassword; }
    [[nodiscard]] QPushButton *otherProviderButton() const { return m_other; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] QWidget *buildColumn();
    void buildFields(QWidget *column, QVBoxLayout *layout);
    void buildErrorBox(QWidget *column, QVBoxLayout *layout);
    void buildActions(QWidget *column, QVBoxLayout *layout);
    void hydrate(const RememberedSignIn &remembered);
    void revealPassword();
    // Shows what the mode asks for; takes the first focus when the layout changes.
    void applyLayout();
    // Shows that no account server is set, and says whether it did: then nothing may be sent.
    bool refusedWithoutServer();
    void setBusy(bool busy);
    void showError(const QString &message);
    static QCoro::Task<> signInFlow(QPointer<OnboardingScreen> self, ProviderContainer &container, QString email,
                             QString password);

    Watch m_watch;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_noServer = false;
    bool m_tvMode = false;
    bool m_passwordRevealed = false;
    QString m_rememberedName;
    std::optional<OnboardingLayout> m_layout;
    QStackedWidget *m_stack;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLineEdit *m_email;
    QLabel *m_emailProblem;
    QLineEdit *m_password;
    QLabel *m_passwordProblem;
    QWidget *m_errorBox;
    QLabel *m_error;
    QPushButton *m_signIn;
    QPushButton *m_phone;
    QPushButton *m_forgot;
    QPushButton *m_havePassword;
    QPushButton *m_other;
};

}  // namespace velmora
