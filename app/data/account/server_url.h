#pragma once

// Which account server to use, from the stored "pb_server_url" and the build's settings.

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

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
