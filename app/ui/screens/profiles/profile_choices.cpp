/*
 * Supplies the lists the profile editor builds its emoji chips, colour swatches and rating box
 * from. The three full lists are function-local statics, built on first call and returned by
 * reference, while the list under a ceiling is filtered anew on each call.
 */
#include "ui/screens/profiles/profile_choices.h"

#include "data/profiles/pin_controller.h"
#include "data/profiles/profile.h"

namespace velmora {

// The built-in profile's emoji comes first, so the face a new profile starts with is among the
// chips.
const QStringList &profileEmojiChoices()
{
    // The football and the lightning carry the emoji presentation selector (U+FE0F).
    static const QStringList emoji{
        Profile::builtInDefault().emoji,
        QStringLiteral("🦊"), QStringLiteral("🐼"), QStringLiteral("🐻"), QStringLiteral("🐯"), QStringLiteral("🦁"),
        QStringLiteral("🐶"), QStringLiteral("🐱"), QStringLiteral("🦄"), QStringLiteral("🐲"), QStringLiteral("🐙"),
        QStringLiteral("🐧"), QStringLiteral("🦉"), QStringLiteral("🐢"), QStringLiteral("🐝"), QStringLiteral("🐞"),
        QStringLiteral("👾"), QStringLiteral("🤖"), QStringLiteral("🎮"), QStringLiteral("🎬"), QStringLiteral("🎧"),
        QStringLiteral("⚽\uFE0F"), QStringLiteral("🏀"), QStringLiteral("🚀"), QStringLiteral("🌈"),
        QStringLiteral("🌟"), QStringLiteral("🔥"), QStringLiteral("⚡\uFE0F"), QStringLiteral("🍕"),
        QStringLiteral("🍔"), QStringLiteral("🍩"), QStringLiteral("🍿")};
    return emoji;
}

const QList<QRgb> &profileColorChoices()
{
    // Written as 0xAARRGGBB with full alpha. The editor marks the chosen swatch by comparing the
    // whole number, so a change to the alpha here would leave stored colours unmatched.
    static const QList<QRgb> colors{0xFFFF6A4A, 0xFF8AC2FF, 0xFFFFD166, 0xFFB6E388, 0xFFE6A0FF, 0xFFFF8A8A};
    return colors;
}

const QStringList &ratingCapChoices()
{
    static const QStringList caps{kNoRatingLimit,         QStringLiteral("G"),     QStringLiteral("PG"),
                                  QStringLiteral("PG-13"), QStringLiteral("R"),     QStringLiteral("NC-17"),
                                  QStringLiteral("TV-Y"),  QStringLiteral("TV-Y7"), QStringLiteral("TV-G"),
                                  QStringLiteral("TV-PG"), QStringLiteral("TV-14"), QStringLiteral("TV-MA")};
    return caps;
}

// Under a ceiling "No limit" is dropped explicitly, since it stands for having no cap at all; the
// other labels stay when isRatingAllowed() accepts them.
QStringList ratingCapChoicesUpTo(const std::optional<QString> &ceiling)
{
    if (!ceiling)
        return ratingCapChoices();
    QStringList within;
    for (const QString &cap : ratingCapChoices())
        if (cap != kNoRatingLimit && isRatingAllowed(cap, ceiling))
            within.append(cap);
    return within;
}

}  // namespace velmora
