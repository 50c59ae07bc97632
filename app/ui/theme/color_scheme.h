#pragma once

// A colour scheme generated from one seed colour for light or dark brightness: tonal palettes in CIE LCh
// (tone = L*) with the roles' usual tones, close to what design-system 3 tools generate from a seed.

#include <QColor>

namespace velmora {

enum class Brightness { Light, Dark };

struct ColorScheme
{
    Brightness brightness = Brightness::Dark;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    QColor surface, onSurface, onSurfaceVariant, surfaceContainerLow, surfaceContainer, surfaceContainerHigh;
    QColor background, onBackground, outline, outlineVariant, inverseSurface, onInverseSurface;
    QColor error, onError;
    QColor surfaceContainerLowest, surfaceContainerHighest;

    static ColorScheme fromSeed(QColor seed, Brightness brightness);
};

// The colour at tone (0..100) of the palette with the seed's hue and the given chroma, reduced until it
// fits sRGB.
QColor toneOf(double hueDegrees, double chroma, double tone);
double hueOf(QColor color);

}  // namespace velmora
