#pragma once

// Line glyphs as icons. IconButton and LineIconLabel redraw theirs whenever the theme changes.

#include "ui/widgets/line_glyphs.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include <functional>

namespace velmora {

[[nodiscard]] QIcon lineIcon(LineGlyph glyph, const QColor &color, LineWeight weight = LineWeight::regular);

// The player's bar icons: the heavier line, for bars that sit on black in both themes.
[[nodiscard]] inline QIcon playerIcon(LineGlyph glyph, const QColor &color)
{
    return lineIcon(glyph, color, LineWeight::bar);
}

class IconButton : public QToolButton
{
    Q_OBJECT
public:
    IconButton(LineGlyph glyph, const QString &tooltip, QWidget *parent = nullptr);

    [[nodiscard]] LineGlyph glyph() const { return m_glyph; }
    // Another glyph; colour, when valid, stays its colour across theme changes (an accent mark).
    void setGlyph(LineGlyph glyph, const QColor &colour = {});

protected:
    void changeEvent(QEvent *event) override;

private:
    void redraw();

    LineGlyph m_glyph;
    QColor m_colour;
};

// An icon beside a text, in a colour read from the theme where it is drawn.
class LineIconLabel : public QLabel
{
public:
    using Colour = std::function<QColor(const QWidget *)>;

    LineIconLabel(LineGlyph glyph, int size, Colour colour, QWidget *parent = nullptr);
    void setGlyph(LineGlyph glyph, Colour colour);

protected:
    void changeEvent(QEvent *event) override;

private:
    void redraw();

    LineGlyph m_glyph;
    int m_size;
    Colour m_colour;
};

}  // namespace velmora
