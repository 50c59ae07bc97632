#pragma once

// The settings page's rows: a tile with an optional leading picture, a title, an optional subtitle and an
// optional control or chevron at its end, reached with Tab and pressed with Enter, Space or a click; and
// the scrolling list of tiles, headings and dividers that each tab is.

#include "ui/router/route_path.h"

#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmora {

class SettingsTile : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsTile(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // An empty subtitle hides its line.
    void setSubtitle(const QString &subtitle);
    void setLeading(QWidget *leading);
    // A control at the end (a switch, a drop-down); the tile itself then takes no press.
    void setTrailing(QWidget *trailing);
    void setChevron(bool shown);
    // A tile that does nothing when pressed takes no focus and shows no hover.
    void setPressable(bool pressable);
    [[nodiscard]] bool isPressable() const { return m_pressable; }
    // "error": the title in the theme's error colour.
    void setTone(const QString &tone);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *subtitleLabel() const { return m_subtitle; }
    [[nodiscard]] QWidget *trailing() const { return m_trailing; }

Q_SIGNALS:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
    QLabel *m_chevron;
    bool m_pressable = false;
    bool m_down = false;
};

// Makes tile open route, with a chevron at its end, when pressed.
void pushOnPress(SettingsTile *tile, const PlainRoute &route);

class SettingsList : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsList(QWidget *parent = nullptr);

    // Each goes below the last; returns what it added.
    SettingsTile *addTile(const QString &title, const QString &subtitle = {});
    QWidget *add(QWidget *widget);
    QLabel *addHeading(const QString &text);
    QWidget *addDivider();
    // Removes everything added, for a tab that rebuilds its rows.
    void clear();

private:
    QVBoxLayout *m_column;
};

}  // namespace velmora
