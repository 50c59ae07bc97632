/*
 * Produces the wording of the sign-in screens from plain values, without touching a widget.
 * Failures pass through signInFailureWords, which tries the keyword table on the raw text and
 * falls back to general wording. The layout function combines television mode, the revealed
 * password form and the remembered name into one comparable value.
 */
#include "ui/screens/sources/sign_in_texts.h"

#include "data/account/auth/server_url.h"
#include "platform/failure_text.h"
#include "platform/state/async_value.h"

namespace velmora {

std::optional<QString> emailProblem(const QString &typed)
{
    // Only surrounding spaces and the presence of "@" are judged here; "a@" passes, and the
    // account server has the last word.
    const QString email = typed.trimmed();
    if (email.isEmpty())
        return QStringLiteral("Enter your email");
    if (!email.contains(QLatin1Char('@')))
        return QStringLiteral("Not a valid email");
    return std::nullopt;
}

std::optional<QString> passwordProblem(const QString &typed)
{
    // Not trimmed, unlike the email: spaces can be part of a password, so a single space passes.
    if (typed.isEmpty())
        return QStringLiteral("Enter your password");
    return std::nullopt;
}

QString noAccountServerText()
{
    return kNoAccountServerMessage + QStringLiteral(" Choose “Use a different provider” to add a source yourself.");
}

QString friendlySignInError(const QString &failure)
{
    // The first match wins, so the order of these tests matters: a text naming both a handshake
    // and a SocketException gets the certificate wording. Exception names are matched with their
    // exact case, the other words in the lower-case copy.
    if (failure.contains(kNoAccountServerMessage))
        return noAccountServerText();
    const QString lower = failure.toLower();
    const auto has = [](const QString &text, const char *word) { return text.contains(QLatin1String(word)); };
    if (has(lower, "handshake") || has(lower, "certificate") || has(lower, "tlsexception"))
        return QStringLiteral("Couldn't establish a secure connection to the account server (certificate problem). "
                              "Try again in a moment.");
    if (has(failure, "SocketException") || has(failure, "Connection refused") || has(failure, "Failed host lookup")
        || has(lower, "network is unreachable"))
        return QStringLiteral("Couldn't reach the Velmorane account server.");
    if (has(failure, "TimeoutException") || has(lower, "timed out"))
        return QStringLiteral("Server took too long to respond.");
    if (has(lower, "validation_invalid_login") || has(lower, "failed to authenticate"))
        return QStringLiteral("Wrong email or password.");
    // Returning the input untouched is the signal for "no match" that signInFailureWords compares
    // against.
    return failure;
}

QString signInFailureWords(const std::exception_ptr &error)
{
    // The keyword table reads the raw text; what it does not know is still said in words.
    const QString raw = failureMessage(error);
    const QString friendly = friendlySignInError(raw);
    return friendly != raw ? friendly : failureWords(error, QStringLiteral("your account"));
}

QString welcomeTitle(const QString &rememberedName)
{
    return rememberedName.isEmpty() ? QStringLiteral("Sign in to Velmorane")
                                    : QStringLiteral("Welcome back, ") + rememberedName;
}

QString welcomeSubtitle(const QString &rememberedName)
{
    return rememberedName.isEmpty() ? QStringLiteral("One sign-in unlocks Movies, Shows, and Live TV.")
                                    : QStringLiteral("Enter your password to continue.");
}

OnboardingLayout onboardingLayout(bool tvMode, bool passwordRevealed, const QString &rememberedName)
{
    // The defaults of OnboardingLayout describe the form, so only the subtitle is set. The
    // phone-first layout below ignores the remembered name.
    if (!tvMode || passwordRevealed)
        return {.subtitle = welcomeSubtitle(rememberedName)};
    return {.subtitle = QStringLiteral("Open Velmorane on your phone, scan the code, and you’re in."),
            .showsForm = false,
            .phoneIsPrimary = true,
            .offersPassword = true};
}

QUrl passwordResetMail(const QString &mailbox, const QString &typedEmail)
{
    const QString email = typedEmail.trimmed();
    const QString body = QStringLiteral("Hello Velmorane support,\n\nPlease reset the Velmorane password for %1.\n\nThanks!")
                             .arg(email.isEmpty() ? QStringLiteral("<your email>") : email);
    const auto encode = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return QUrl(QStringLiteral("mailto:") + mailbox + QStringLiteral("?subject=")
                    + encode(QStringLiteral("Velmorane password reset")) + QStringLiteral("&body=") + encode(body),
                QUrl::TolerantMode);
}

}  // namespace velmora
