/*
 * Converts colours between sRGB and CIE LCh and generates a whole scheme from one seed. fromSeed
 * measures the seed's hue and chroma with rgbToLch, then asks toneOf for each role at a fixed
 * tone. toneOf lowers the chroma until lchToRgb reports that the colour fits sRGB, so hue and tone
 * are kept and only saturation gives way. The functions hold no state and use only constants, so
 * they can run during static initialisation.
 */
#include "ui/theme/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// The D65 white point, which equals the row sums of the matrix in rgbToLch. Both directions have
// to share it, or greys would pick up a tint.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

double linearToSrgb(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The cube root is replaced by a straight line near black, where its slope would grow without
// limit. labF(1) is 1, giving L* = 116 - 16 = 100, and labF(0) is 16/116, giving 0.
double labF(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

double labFInverse(double t)
{
    // The limit is defined on labF's input, so the cube of t is what gets compared.
    return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) / (24389.0 / 27.0);
}

// LCh -> linear sRGB; false when outside the gamut.
bool lchToRgb(double l, double c, double hDeg, double rgb[3])
{
    const double h = hDeg * std::numbers::pi / 180.0;
    const double a = c * std::cos(h), b = c * std::sin(h);
    const double fy = (l + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
    const double x = kWhiteX * labFInverse(fx), y = kWhiteY * labFInverse(fy), z = kWhiteZ * labFInverse(fz);
    rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    // The small tolerance absorbs rounding: white comes out near 1.0000001 and would otherwise be
    // rejected. All three channels are already written when this returns false, and toneOf clamps
    // whatever remains.
    for (int i = 0; i < 3; ++i)
        if (rgb[i] < -1e-4 || rgb[i] > 1.0 + 1e-4)
            return false;
    return true;
}

void rgbToLch(QColor color, double &l, double &c, double &h)
{
    const double r = srgbToLinear(color.redF()), g = srgbToLinear(color.greenF()), b = srgbToLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    l = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
    c = std::hypot(a, bb);
    h = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees; -90 becomes 270.
    if (h < 0)
        h += 360.0;
}

}  // namespace

double hueOf(QColor color)
{
    double l, c, h;
    rgbToLch(color, l, c, h);
    return h;
}

QColor toneOf(double hueDegrees, double chroma, double tone)
{
    double rgb[3] = {0, 0, 0};
    double c = chroma;
    // At tone 100 only white fits, so a chroma of 4 steps through 3, 2 and 1 to 0. The loop also
    // ends at chroma 0 when the colour still does not fit.
    while (!lchToRgb(tone, c, hueDegrees, rgb) && c > 0.0)
        c = std::max(0.0, c - 1.0);
    lchToRgb(tone, c, hueDegrees, rgb);
    auto channel = [](double v) { return std::clamp(int(std::lround(linearToSrgb(std::clamp(v, 0.0, 1.0)) * 255.0)), 0, 255); };
    return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

ColorScheme ColorScheme::fromSeed(QColor seed, Brightness brightness)
{
    double l, seedChroma, hue;
    rgbToLch(seed, l, seedChroma, hue);
    // A floor of 48 keeps the primary colour vivid when the seed is nearly grey. The seed's
    // lightness is not used, so primary is generally not the seed itself.
    const double primaryChroma = std::max(48.0, seedChroma);
    auto primary = [&](double tone) { return toneOf(hue, primaryChroma, tone); };
    auto neutral = [&](double tone) { return toneOf(hue, 4.0, tone); };
    auto neutralVariant = [&](double tone) { return toneOf(hue, 8.0, tone); };
    // Fixed hue and chroma, so errors stay red whatever the seed.
    auto errorTone = [&](double tone) { return toneOf(25.0, 84.0, tone); };

    ColorScheme s;
    s.brightness = brightness;
    const bool light = brightness == Brightness::Light;
    // Text and ground stay far apart in tone: 100 on 40 in light, 20 on 80 in dark.
    s.primary = primary(light ? 40 : 80);
    s.onPrimary = primary(light ? 100 : 20);
    s.primaryContainer = primary(light ? 90 : 30);
    s.onPrimaryContainer = primary(light ? 10 : 90);
    s.inversePrimary = primary(light ? 80 : 40);
    s.surface = neutral(light ? 98 : 6);
    s.onSurface = neutral(light ? 10 : 90);
    s.onSurfaceVariant = neutralVariant(light ? 30 : 80);
    s.surfaceContainerLow = neutral(light ? 96 : 10);
    s.surfaceContainer = neutral(light ? 94 : 12);
    s.surfaceContainerHigh = neutral(light ? 92 : 17);
    s.surfaceContainerLowest = neutral(light ? 100 : 4);
    s.surfaceContainerHighest = neutral(light ? 90 : 22);
    // Copies, so surface and onSurface must be assigned first.
    s.background = s.surface;
    s.onBackground = s.onSurface;
    s.outline = neutralVariant(light ? 50 : 60);
    s.outlineVariant = neutralVariant(light ? 80 : 30);
    s.inverseSurface = neutral(light ? 20 : 90);
    s.onInverseSurface = neutral(light ? 95 : 20);
    s.error = errorTone(light ? 40 : 80);
    s.onError = errorTone(light ? 100 : 20);
    return s;
}

}  // namespace velmora
