#pragma once

// The profile editor's painted pieces: the preview disc, an emoji chip and a colour swatch. They read
// their colours from the theme when they paint, so a theme switch restyles an open editor.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

namespace velmora {

// The chosen face on the chosen colour: the avatar picture when there is one, else the emoji.
class AvatarPreview : public QWidget
{
    Q_OBJECT
public:
    explicit AvatarPreview(QWidget *parent = nullptr);
    void show(const QString &emoji, const QColor &color, const QString &avatarPath);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool showsAvatar() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    QColor m_color;
    QString m_avatarPath;
};

class EmojiChip : public QAbstractButton
{
    Q_OBJECT
public:
    EmojiChip(const QString &emoji, QWidget *parent = nullptr);
    [[nodiscard]] const QString &emoji() const { return m_emoji; }
    // The chosen chip takes the chosen colour.
    void setChosen(bool chosen, const QColor &color);
    [[nodiscard]] bool isChosen() const { return m_chosen; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    QColor m_color;
    bool m_chosen = false;
};

class ColorSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    ColorSwatch(QRgb color, QWidget *parent = nullptr);
    [[nodiscard]] QRgb color() const { return m_color; }
    void setChosen(bool chosen);
    [[nodiscard]] bool isChosen() const { return m_chosen; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_color;
    bool m_chosen = false;
};

}  // namespace velmora
