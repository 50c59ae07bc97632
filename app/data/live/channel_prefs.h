#pragma once

#include "platform/json_writer.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// The line-up filters of one source, shared by every profile on the machine. The empty record filters
// nothing and has not been set up.
struct ChannelPrefs
{
    QSet<QString> languages;       // taxonomy language codes
    QSet<QString> categories;      // taxonomy category ids
    QSet<QString> hiddenGroups;
    QSet<QString> hiddenChannels;  // channel ids
    bool setupCompleted = false;

    // Setup alone filters nothing.
    [[nodiscard]] bool hasAnyFilter() const;

    // Absent lists are empty, an absent "setupCompleted" is false; a present value of the wrong type throws
    // ProgrammingError.
    [[nodiscard]] static ChannelPrefs fromJson(const QJsonObject &json);
    // The lists are written sorted, so equal records store equal text.
    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();

    [[nodiscard]] ChannelPrefs copyWith(std::optional<QSet<QString>> newLanguages = std::nullopt,
                                        std::optional<QSet<QString>> newCategories = std::nullopt,
                                        std::optional<QSet<QString>> newHiddenGroups = std::nullopt,
                                        std::optional<QSet<QString>> newHiddenChannels = std::nullopt,
                                        std::optional<bool> newSetupCompleted = std::nullopt) const;

    // Both records' choices at once: each set the union of the two, set up when either was. What two
    // copies of one source had chosen, when they fold into one.
    [[nodiscard]] ChannelPrefs unitedWith(const ChannelPrefs &other) const;
    // These filters, changed from base, laid over theirs (changed from base elsewhere): what was added or
    // removed here since base is added or removed there, the rest of theirs stays. Without a base, both
    // records' choices at once (unitedWith).
    [[nodiscard]] ChannelPrefs rebasedOnto(const ChannelPrefs &theirs, const std::optional<ChannelPrefs> &base) const;

    bool operator==(const ChannelPrefs &) const = default;
};

}  // namespace velmora
