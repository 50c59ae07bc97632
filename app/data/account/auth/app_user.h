#pragma once

// The signed-in account as provisioning sees it: which library and live-TV account the household gets
// with it, from the users record.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct XtreamAccount
{
    QString password;
    QString server;
    QString user;
};

// The live-TV account used for any part the record leaves out; a build setting, unset by default.
struct XtreamFallback
{
    QString server;
    QString user;
    QString password;

    // VELMORA_FALLBACK_XTREAM_SERVER, _USER and _PASS.
    [[nodiscard]] static XtreamFallback fromBuild();
};

struct AppUser
{
    QString email;
    QString name;
    std::optional<QString> embyUser;
    std::optional<QString> embyPass;
    std::optional<QString> xtreamServer;
    std::optional<QString> xtreamUser;
    std::optional<QString> xtreamPass;
    bool liveTvEnabled = false;
    bool libraryEnabled = false;

    // Lenient: a missing or mistyped field reads as empty text or false; empty optional texts are none.
    [[nodiscard]] static AppUser fromRecord(const QJsonObject &record);

    // None unless live TV is on and server, user and password are all there, each taken from the record
    // or else from the fallback.
    [[nodiscard]] std::optional<XtreamAccount> effectiveXtream(const XtreamFallback &fallback) const;
    [[nodiscard]] std::optional<XtreamAccount> effectiveXtream() const
    {
        return effectiveXtream(XtreamFallback::fromBuild());
    }

    bool operator==(const AppUser &) const = default;
};

}  // namespace velmora
