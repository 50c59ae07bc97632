#pragma once

#include "data/sources/provider_kind.h"
#include "platform/json_writer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// One configured content source of any kind. Stored as JSON in the provider list; the JSON keys are the field
// names. No value equality on purpose: code that compares sources compares `id`, and families keyed by a
// source key by the identity of a std::shared_ptr<const IptvProvider>.
struct IptvProvider
{
    static constexpr int defaultConnectionLimit = 5;
    static constexpr int maxConnectionLimit = 99;

    QString id;
    QString name;
    ProviderKind kind = ProviderKind::xtream;
    std::optional<QString> server;
    std::optional<QString> username;
    std::optional<QString> password;
    int connectionLimit = defaultConnectionLimit;
    std::optional<QString> m3uUrl;
    bool shared = false;
    std::optional<QString> token;
    std::optional<QString> userId;
    std::optional<QString> plexMachineId;

    // Throws ProgrammingError when a field has the wrong type or the kind is unknown.
    [[nodiscard]] static IptvProvider fromJson(const QJsonObject &json);
    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();
    [[nodiscard]] IptvProvider copyWith(const QString &newName, int newConnectionLimit) const;

    // Any stored value to a limit of 1 to 99: integers as they are, other numbers truncated, texts trimmed and
    // parsed; nothing usable, zero or less gives the default, 100 or more gives 99.
    [[nodiscard]] static int parseConnectionLimit(const QJsonValue &value);
};

// How sources are held and passed around: families keyed by a source key by this pointer's identity.
using IptvProviderPtr = std::shared_ptr<const IptvProvider>;

}  // namespace velmora
