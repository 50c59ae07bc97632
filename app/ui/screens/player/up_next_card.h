#pragma once

// The UP NEXT card over the credits: the next episode's line and plot, a countdown ring while it will
// start by itself, and "Dismiss" and "Play now". It shows what it is given and says what was pressed.

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

class CountdownRing;

struct UpNextView
{
    QString episodeLine;  // "S1E2 · Title"
    QString plot;         // empty: no plot line
    bool showRing = false;
    int seconds = 0;
};

class UpNextCard : public QWidget
{
    Q_OBJECT
public:
    explicit UpNextCard(QWidget *parent = nullptr);

    void setView(const UpNextView &view);
    [[nodiscard]] const UpNextView &view() const { return m_view; }
    [[nodiscard]] QPushButton *playNowButton() const { return m_playNow; }
    [[nodiscard]] QPushButton *dismissButton() const { return m_dismiss; }
    [[nodiscard]] const CountdownRing *ring() const { return m_ring; }

Q_SIGNALS:
    void dismissPressed();
    void playNowPressed();

private:
    UpNextView m_view;
    CountdownRing *m_ring;
    QLabel *m_episode;
    QLabel *m_plot;
    QPushButton *m_dismiss;
    QPushButton *m_playNow;
};

// A small ring filled to the share of its count, the count in its centre.
class CountdownRing : public QWidget
{
public:
    explicit CountdownRing(QWidget *parent = nullptr);
    void setSeconds(int seconds);
    [[nodiscard]] int seconds() const { return m_seconds; }
    [[nodiscard]] double fill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_seconds = 0;
};

}  // namespace velmora
