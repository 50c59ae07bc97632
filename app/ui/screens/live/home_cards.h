#pragma once

// The rows of cards over the live home's channel list: "Continue watching", "On now" and "Recently
// watched", each a titled strip that scrolls sideways; a tapped card plays its channel.

#include "ui/screens/live/home_rows.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace velmora {

class ImageSource;

class HomeCardView : public QWidget
{
    Q_OBJECT
public:
    HomeCardView(HomeCard card, ImageSource *images, QWidget *parent = nullptr);
    [[nodiscard]] const HomeCard &card() const { return m_card; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HomeCard m_card;
    ImageSource *m_images;
};

class HomeRows : public QWidget
{
    Q_OBJECT
public:
    HomeRows(ImageSource *images, std::function<void(const Channel &)> play, QWidget *parent = nullptr);

    void setRows(const HomeRowsData &rows);
    // The titles of the rows shown, in order.
    [[nodiscard]] QStringList rowTitles() const;
    [[nodiscard]] QList<HomeCardView *> cards() const;

private:
    void addRow(const QString &title, const QString &icon, const QList<HomeCard> &cards);

    ImageSource *m_images;
    std::function<void(const Channel &)> m_play;
    QVBoxLayout *m_layout;
    QStringList m_titles;
};

}  // namespace velmora
