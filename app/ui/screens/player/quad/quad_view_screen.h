#pragma once

// The multi-view on "/quad": up to four live channels side by side, each in a tile of its own, within a
// connection budget of 2 to 4 playing tiles; the others wait queued with no player and no lease. Only the
// active tile has the sound. A tile stays the same tile (player and lease) while its slot keeps its
// channel, whatever the layout or the active slot. The full player pushed over it ("Open active stream")
// takes over the active tile's connection; every tile is silent while covered.

#include "data/player/quad_view_args.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/screens/player/quad/quad_slots.h"
#include "ui/screens/player/quad/quad_tile.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace velmora {

class QuadViewChrome;
class QuadViewStore;

class QuadViewScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    QuadViewScreen(ProviderContainer &container, QuadViewArgs args, QuadTileTiming timing = {},
                   QWidget *parent = nullptr);
    ~QuadViewScreen() override;

    void setCovered(bool covered) override;
    void dispose() override;

    [[nodiscard]] const QuadSlots &slotChannels() const { return m_slots; }
    [[nodiscard]] int activeSlot() const { return m_active; }
    [[nodiscard]] int connectionBudget() const { return m_budget; }
    [[nodiscard]] bool isFocusMode() const { return m_focusMode; }
    [[nodiscard]] bool isChromeVisible() const { return m_chromeVisible; }
    [[nodiscard]] QuadTile *tile(int slot) const { return m_tiles[size_t(slot)]; }
    [[nodiscard]] QuadViewChrome *chrome() const { return m_chrome; }
    [[nodiscard]] QWidget *emptyState() const { return m_empty; }
    [[nodiscard]] QPushButton *addStreamButton() const { return m_addStream; }
    [[nodiscard]] QList<int> liveSlots() const;

    // The user operations, as the controls and keys call them.
    void selectSlot(int slot);
    void moveActive(int dx, int dy);
    void setConnectionBudget(int budget);
    void toggleFocusMode();
    void replaceSlot(int slot);
    void editAllSlots();
    void openActiveFullPlayer();
    void savePreset();
    void loadLayoutSheet();
    void showChrome();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void start(const std::shared_ptr<QuadViewStore> &store);
    void rebuild();
    [[nodiscard]] QuadTileInputs inputsFor(int slot, const QList<int> &live) const;
    void layoutTiles();
    void setChromeVisible(bool visible);
    void setSlots(const QuadSlots &slots);
    void saveLastLayout();
    [[nodiscard]] QString audioLine() const;
    [[nodiscard]] bool keyStaysWithFocusedControl(const QKeyEvent *event) const;
    [[nodiscard]] bool handleKey(int key);
    void leave();
    static QCoro::Task<> pickOne(QPointer<QuadViewScreen> self, int slot);
    static QCoro::Task<> pickFour(QPointer<QuadViewScreen> self);
    static QCoro::Task<> askAndSavePreset(QPointer<QuadViewScreen> self);
    static QCoro::Task<> chooseLayout(QPointer<QuadViewScreen> self);

    Watch m_watch;
    ProviderContainer &m_container;
    QuadViewArgs m_args;
    LineUpIds m_byId;
    QuadTileTiming m_timing;
    QuadSlots m_slots;
    std::shared_ptr<QuadViewStore> m_store;
    bool m_started = false;
    bool m_disposed = false;  // left: no tile opens again
    int m_active = 0;
    int m_budget = kMaxConnectionBudget;
    bool m_focusMode = false;
    bool m_chromeVisible = true;
    bool m_covered = false;
    // The slot whose connection the full player took over; it reopens when the page is uncovered.
    std::optional<int> m_handedOver;
    std::array<QuadTile *, 4> m_tiles{};
    std::array<QString, 4> m_identities;
    QuadViewChrome *m_chrome;
    QPropertyAnimation *m_fadeTop = nullptr;
    QPropertyAnimation *m_fadeBottom = nullptr;
    QWidget *m_empty;
    QPushButton *m_addStream;
};

}  // namespace velmora
