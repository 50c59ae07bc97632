#pragma once

// The television hub's buttons, painted: the hero's "Play" and "More Info", the top bar's pills, and the
// filled, outlined and text buttons of the empty state and the update banner. Enter, Return or Select act
// on key-down and once however long they are held; a click acts too. Focus changes animate.

#include "ui/widgets/line_glyphs.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <optional>

namespace velmora {

class TvButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look {
        heroPrimary,   // white, dark content
        hero,          // translucent white, white content
        chrome,        // the icon alone; focused, an accent pill with the label
        filled,        // the accent
        outlined,
        text,
    };

    TvButton(Look look, LineGlyph glyph, const QString &label, QWidget *parent = nullptr);
    // A text button without an icon.
    TvButton(Look look, const QString &label, QWidget *parent = nullptr);

    [[nodiscard]] Look look() const { return m_look; }
    // 0 plain, 1 focused; animated.
    [[nodiscard]] qreal emphasis() const { return m_emphasis; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void focused();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void emphasise(bool on);
    [[nodiscard]] int contentWidth() const;
    [[nodiscard]] QColor fill() const;
    [[nodiscard]] QColor content() const;

    Look m_look;
    std::optional<LineGlyph> m_glyph;
    qreal m_emphasis = 0.0;
    QVariantAnimation m_animation;
};

// Enter, Return and the remote's Select: the keys that activate an element of a remote-driven page.
[[nodiscard]] bool isActivationKey(int key);

}  // namespace velmora
