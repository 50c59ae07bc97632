#pragma once

// The hub's words for what it reports: provisioning warnings in terms a user can act on, and the live-TV
// subscription's expiry.

#include <QDateTime>
#include <QString>

namespace velmora {

// A provisioning warning mapped to a short sentence by what it names (library, live TV) and why it
// failed; a warning the map does not know is shown as it came.
[[nodiscard]] QString friendlyWarning(const QString &warning);

enum class ExpiryForm { expired, expiresIn, activeUntil };

struct ExpiryChipText
{
    ExpiryForm form = ExpiryForm::activeUntil;
    QString text;
};

// "Live TV expired 2 months ago", "Live TV expires in 3 days", "Live TV active until Mar 2027". An expiry
// already past is always the expired form.
[[nodiscard]] ExpiryChipText expiryChipText(const QDateTime &now, const QDateTime &expiry);
// How long ago the expiry was: "today", "3 days ago", "2 months ago" (30-day months).
[[nodiscard]] QString expiredAgo(const QDateTime &now, const QDateTime &expiry);
// "Mar 2027", in local time, English whatever the locale.
[[nodiscard]] QString monthYear(const QDateTime &when);

}  // namespace velmora
