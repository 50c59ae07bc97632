#pragma once

#include <QString>

namespace velmora {

// Removes credentials from every URL inside text: the user and password segments of Xtream stream paths
// (/live/, /movie/, /series/, /timeshift/), the values of credential query parameters and URL user info.
[[nodiscard]] QString redact(const QString &text);
// Whether a URL in text has a credential that redact() masked: a copy that can no longer sign in.
[[nodiscard]] bool hasMaskedCredentials(const QString &text);

}  // namespace velmora
