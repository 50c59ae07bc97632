#pragma once

// Outlined icons drawn as line glyphs in one colour, for bars and cards outside the player. IconButton
// redraws its icon in the palette's text colour whenever the theme changes.

#include <QColor>
#include <QIcon>
#include <QToolButton>

namespace velmora {

enum class LineGlyph { television, night, person, gear, refresh, warning, update, close, timer, verified };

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

}  // namespace velmora
