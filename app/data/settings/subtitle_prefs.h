#pragma once

// The subtitle style and playback preferences. The JSON keys are the field names (a format shared with
// the account's cloud copy); locally each field is its own device-wide preference entry.

#include "platform/json_writer.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct SubtitlePrefs
{
    double fontSize = 32.0;
    double bgOpacity = 0.5;  // 0 to 1
    qint64 textColor = 0xFFFFFFFF;  // 32-bit ARGB
    QString audioLang;     // a language tag, or "" for no preference
    QString subtitleLang;  // a language tag, "off", or "" for no preference
    double playbackSpeed = 1.0;
    bool autoSkipIntro = false;
    bool autoSkipCredits = true;
    bool autoDownloadNext = false;

    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();
    // Every key optional (a missing one takes the default); a value of another type is a ProgrammingError.
    [[nodiscard]] static SubtitlePrefs fromJson(const QJsonObject &json);

    struct Changes
    {
        std::optional<double> fontSize = {};
        std::optional<double> bgOpacity = {};
        std::optional<qint64> textColor = {};
        std::optional<QString> audioLang = {};
        std::optional<QString> subtitleLang = {};
        std::optional<double> playbackSpeed = {};
        std::optional<bool> autoSkipIntro = {};
        std::optional<bool> autoSkipCredits = {};
        std::optional<bool> autoDownloadNext = {};
    };
    [[nodiscard]] SubtitlePrefs copyWith(const Changes &changes) const;

    bool operator==(const SubtitlePrefs &) const = default;
};

}  // namespace velmora
