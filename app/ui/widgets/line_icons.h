#pragma once

// Outlined icons drawn as line glyphs in one colour, for bars and cards outside the player. IconButton
// and LineIconLabel redraw theirs whenever the theme changes.

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include <functional>

namespace velmora {

enum class LineGlyph {
    television, night, person, gear, refresh, warning, update, close, timer, verified, back, tidy,
    personAdd, pencil, plus, sparkle, lock, heart, playCircle, history,
};

[[nodiscard]] QIcon lineIcon(LineGlyph glyph, const QColor &color);

class IconButton : public QToolButton
{
    Q_OBJECT
public:
    IconButton(LineGlyph glyph, const QString &tooltip, QWidget *parent = nullptr);

    [[nodiscard]] LineGlyph glyph() const { return m_glyph; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void redraw();

    LineGlyph m_glyph;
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
