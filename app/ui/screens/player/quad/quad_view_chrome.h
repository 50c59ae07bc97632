#pragma once

// The multi-view's two bars over its tiles. The top bar: back, the title and the audio line, the layout
// toggle, the connection budget menu, load, choose four, save, and open the active stream. The bottom
// bar: the chips "1" to "4" and "Replace". The screen says what they show and does what they ask.

#include <QWidget>

#include <array>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace velmora {

class QuadViewChrome : public QObject
{
    Q_OBJECT
public:
    explicit QuadViewChrome(QWidget *screen);

    struct Shown
    {
        QString audioLine;
        bool focusMode = false;
        int budget = 4;
        int active = 0;
        bool canOpen = false;
    };
    void show(const Shown &shown);

    [[nodiscard]] QWidget *topBar() const { return m_top; }
    [[nodiscard]] QWidget *bottomBar() const { return m_bottom; }
    [[nodiscard]] QToolButton *backButton() const { return m_back; }
    [[nodiscard]] QToolButton *layoutButton() const { return m_layout; }
    [[nodiscard]] QToolButton *budgetButton() const { return m_budget; }
    [[nodiscard]] QToolButton *openButton() const { return m_open; }
    [[nodiscard]] QString audioText() const;
    [[nodiscard]] QPushButton *chip(int slot) const { return m_chips[size_t(slot)]; }
    [[nodiscard]] QPushButton *replaceButton() const { return m_replace; }

Q_SIGNALS:
    void backRequested();
    void layoutToggled();
    void budgetChosen(int budget);
    void loadRequested();
    void chooseRequested();
    void saveRequested();
    void openRequested();
    void slotChosen(int slot);
    void replaceRequested();

private:
    QToolButton *action(const QString &tip, const QIcon &icon);
    void buildTop();
    void buildBottom();

    QWidget *m_screen;
    QWidget *m_top;
    QWidget *m_bottom;
    QToolButton *m_back = nullptr;
    QLabel *m_audio = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_budget = nullptr;
    QMenu *m_budgetMenu = nullptr;
    QToolButton *m_open = nullptr;
    std::array<QPushButton *, 4> m_chips{};
    QPushButton *m_replace = nullptr;
};

}  // namespace velmora
