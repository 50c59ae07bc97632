#pragma once

// A household profile. Stored as JSON under "profiles.v1"; the field names are a stored format.

#include "platform/json_writer.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct Profile
{
    QString id;
    QString name;
    QString emoji;
    qint64 colorValue = 0xFFFF6A4A;  // 32-bit ARGB
    std::optional<QString> maxRating;
    std::optional<QString> avatarPath;

    // The built-in profile that always exists: "default", "Me", 🍋, the accent colour.
    [[nodiscard]] static Profile builtInDefault();

    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();
    // Every key is optional; a "color" that is not a number, or a "maxRating"/"avatarPath" that is not
    // a text, is a ProgrammingError.
    [[nodiscard]] static Profile fromJson(const QJsonObject &json);

    [[nodiscard]] QColor color() const { return QColor::fromRgba(QRgb(quint32(colorValue))); }

    struct Changes
    {
        std::optional<QString> name = {};
        std::optional<QString> emoji = {};
        std::optional<qint64> colorValue = {};
        // Given as std::optional<QString>{} (absent) clears the value; not given keeps it.
        std::optional<std::optional<QString>> maxRating = {};
        std::optional<std::optional<QString>> avatarPath = {};
    };
    [[nodiscard]] Profile copyWith(const Changes &changes) const;
};

// True exactly for the built-in profile, the one whose favourites, recents, resume positions and subtitle
// preferences are synchronised.
[[nodiscard]] inline bool isSyncedProfile(const QString &profileId)
{
    return profileId == QLatin1String("default");
}

}  // namespace velmora
