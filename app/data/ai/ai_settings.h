#pragma once

// The AI features' settings: the user's OpenAI key and three switches. Without a key every feature is off.

#include <QString>

#include <optional>

namespace velmora {

struct AiSettings
{
    QString apiKey;
    bool enableImages = true;
    bool enableText = true;
    bool enableEmbeddings = true;

    // A key of blanks is kept as it stands but does not count.
    [[nodiscard]] bool configured() const { return !apiKey.trimmed().isEmpty(); }

    [[nodiscard]] AiSettings copyWith(std::optional<QString> newApiKey = std::nullopt,
                                      std::optional<bool> newEnableImages = std::nullopt,
                                      std::optional<bool> newEnableText = std::nullopt,
                                      std::optional<bool> newEnableEmbeddings = std::nullopt) const
    {
        return {newApiKey.value_or(apiKey), newEnableImages.value_or(enableImages),
                newEnableText.value_or(enableText), newEnableEmbeddings.value_or(enableEmbeddings)};
    }

    bool operator==(const AiSettings &) const = default;
};

// Where the AI service lives and the key used when the user stored none, both from the build
// (VELMORA_AI_BASE_URL, VELMORA_AI_DEFAULT_KEY; both empty unless a build sets them).
struct AiServiceConfig
{
    QString baseUrl;
    QString defaultKey;

    [[nodiscard]] static AiServiceConfig fromBuild();
};

}  // namespace velmora
