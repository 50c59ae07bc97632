#pragma once

// Which account server to use, from the stored "pb_server_url" and the build's settings.

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Every call to the account server fails with this, before any request, while its address is empty (the
// build's default): there is nowhere to send it.
inline const QString kNoAccountServerMessage = QStringLiteral("No account server is set.");

[[nodiscard]] bool isAccountServerSet(const QString &url);

struct ServerUrlChoice
{
    QString url;
    bool writeBack = false;   // the stored value was a retired address and is replaced by the default
};

// Absent: the default, nothing written. One of the retired addresses (compared as written, so each is
// listed with and without its trailing "/"): the default, written back. Anything else, an empty text
// too, is used as stored.
[[nodiscard]] ServerUrlChoice chooseServerUrl(const std::optional<QString> &stored, const QString &defaultUrl,
                                              const QStringList &retired);

}  // namespace velmora
