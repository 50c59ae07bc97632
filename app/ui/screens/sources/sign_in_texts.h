#pragma once

// The sign-in screens' texts apart from their widgets: validation, the friendly failure map, the welcome
// wording and the password-reset mail.

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace velmora {

// The address a password-reset mail goes to (a setting of the build).
inline const QString kSupportMailbox = QStringLiteral("support@velmorane.app");

// None when the field passes.
[[nodiscard]] std::optional<QString> emailProblem(const QString &typed);
[[nodiscard]] std::optional<QString> passwordProblem(const QString &typed);

// With no account server there is nothing to sign in to: the text says so and points to adding a source
// by hand.
[[nodiscard]] QString noAccountServerText();

// A transport or account-server failure as the user should read it; unknown failures unchanged.
[[nodiscard]] QString friendlySignInError(const QString &failure);
// A failed sign-in in words: the friendly map of its raw text, else what failureWords says of it.
[[nodiscard]] QString signInFailureWords(const std::exception_ptr &error);

[[nodiscard]] QString welcomeTitle(const QString &rememberedName);
[[nodiscard]] QString welcomeSubtitle(const QString &rememberedName);

// What the onboarding screen shows. On a television the phone comes first: the password form waits until
// the user asks for it, and then stays for the rest of the screen's life.
struct OnboardingLayout
{
    QString subtitle;
    bool showsForm = true;        // the fields and "Sign in"
    bool phoneIsPrimary = false;  // "Sign in with phone" filled, with the first focus
    bool offersPassword = false;  // "I have a password" in place of "Forgot your password?"
    friend bool operator==(const OnboardingLayout &, const OnboardingLayout &) = default;
};

[[nodiscard]] OnboardingLayout onboardingLayout(bool tvMode, bool passwordRevealed, const QString &rememberedName);

[[nodiscard]] QUrl passwordResetMail(const QString &mailbox, const QString &typedEmail);

}  // namespace velmora
