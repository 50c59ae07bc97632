/*
 * Builds the controls of two bar widgets and turns their clicks into signals, holding no state of
 * the page itself. The constructor makes both bars as children of the screen and fills them once.
 * From then on data flows in through show(), which repaints the controls from one Shown value, and
 * requests flow out through the signals. A click therefore changes nothing lasting here: the
 * screen acts on the signal and calls show() again with the result.
 */
#include "ui/screens/player/quad/quad_view_chrome.h"

#include "ui/widgets/line_icons.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

struct BudgetChoice
{
    int budget;
    const char *label;
};
// Each label accounts for all four slots, so budget 3 reads as three live and one queued. The
// number is what budgetChosen carries and what show() compares with to tick an entry.
constexpr BudgetChoice kBudgets[] = {{4, "4 live streams"}, {3, "3 live + 1 queued"}, {2, "2 live + 2 queued"}};

}  // namespace

QuadViewChrome::QuadViewChrome(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
    , m_top(new QWidget(screen))
    , m_bottom(new QWidget(screen))
{
    buildTop();
    buildBottom();
}

// Parents the button to m_top, so that bar must exist before the first call. Qt's focus chain
// follows creation order, so the order of the calls in buildTop() is also the order in which focus
// walks through the buttons.
QToolButton *QuadViewChrome::action(const QString &tip, const QIcon &icon)
{
    auto *button = new QToolButton(m_top);
    button->setObjectName(QStringLiteral("quadAction"));
    button->setProperty("playerIcon", true);
    button->setIcon(icon);
    button->setIconSize(QSize(tokens::iconSize, tokens::iconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void QuadViewChrome::buildTop()
{
    const QColor white = playerForeground();
    m_top->setObjectName(QStringLiteral("quadTopBar"));
    m_top->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_top);
    row->setContentsMargins(tokens::space3, tokens::space2, tokens::space3, tokens::space2);
    row->setSpacing(tokens::space1);
    m_back = action(QStringLiteral("Back"), playerIcon(LineGlyph::back, white));
    m_back->setAccessibleDescription(QStringLiteral("Quad chrome first action"));
    row->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    QLabel *title = plainLabel(QStringLiteral("Quad View"));
    title->setObjectName(QStringLiteral("quadTitle"));
    titles->addWidget(title);
    m_audio = plainLabel();
    m_audio->setObjectName(QStringLiteral("quadAudio"));
    titles->addWidget(m_audio);
    row->addLayout(titles, 1);
    m_layout = action(QStringLiteral("Focus active stream"), playerIcon(LineGlyph::grid, white));
    m_budget = action(QStringLiteral("Connection budget"), playerIcon(LineGlyph::connections, white));
    m_budgetMenu = new QMenu(m_budget);
    auto *group = new QActionGroup(m_budgetMenu);
    // The action group is exclusive by default, so picking one entry clears the one ticked before.
    // The budget is stored as the entry's data, where show() finds it again.
    for (const BudgetChoice &choice : kBudgets) {
        QAction *entry = m_budgetMenu->addAction(QString::fromLatin1(choice.label));
        entry->setCheckable(true);
        entry->setData(choice.budget);
        group->addAction(entry);
        // Listens to triggered and not toggled: setChecked() in show() does not emit triggered, so
        // refreshing the ticks cannot send a budget back to the screen.
        connect(entry, &QAction::triggered, this, [this, budget = choice.budget] { Q_EMIT budgetChosen(budget); });
    }
    m_budget->setMenu(m_budgetMenu);
    // With InstantPopup a press opens the menu at once, which is why m_budget gets no clicked
    // connection below; its entries report the choice instead.
    m_budget->setPopupMode(QToolButton::InstantPopup);
    QToolButton *load = action(QStringLiteral("Load layout"), playerIcon(LineGlyph::list, white));
    QToolButton *choose = action(QStringLiteral("Choose four channels"), playerIcon(LineGlyph::search, white));
    QToolButton *save = action(QStringLiteral("Save layout"), playerIcon(LineGlyph::bookmark, white));
    m_open = action(QStringLiteral("Open active stream"), playerIcon(LineGlyph::play, white));
    for (QToolButton *button : {m_layout, m_budget, load, choose, save, m_open})
        row->addWidget(button);
    connect(m_back, &QToolButton::clicked, this, &QuadViewChrome::backRequested);
    connect(m_layout, &QToolButton::clicked, this, &QuadViewChrome::layoutToggled);
    connect(load, &QToolButton::clicked, this, &QuadViewChrome::loadRequested);
    connect(choose, &QToolButton::clicked, this, &QuadViewChrome::chooseRequested);
    connect(save, &QToolButton::clicked, this, &QuadViewChrome::saveRequested);
    connect(m_open, &QToolButton::clicked, this, &QuadViewChrome::openRequested);
}

void QuadViewChrome::buildBottom()
{
    m_bottom->setObjectName(QStringLiteral("quadBottomBar"));
    m_bottom->setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QHBoxLayout(m_bottom);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(m_bottom);
    scroll->setObjectName(QStringLiteral("quadChipStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the strip grow to the full width of the bar, where the stretches on both sides keep the
    // chips centred. On a narrower page it keeps its minimum size and scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("quadChipRow"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(tokens::space3, tokens::space2, tokens::space3, tokens::space2);
    row->setSpacing(tokens::space2);
    row->addStretch();
    // Slots count from 0 in code and from 1 on screen: chip "1" emits slotChosen(0), chip "4"
    // emits slotChosen(3).
    for (int slot = 0; slot < int(m_chips.size()); ++slot) {
        auto *chip = new QPushButton(QString::number(slot + 1), strip);
        chip->setObjectName(QStringLiteral("quadChip"));
        // A click on the chip of the active slot unchecks it first. The screen's answer to
        // slotChosen ends in show(), which checks it again.
        chip->setCheckable(true);
        chip->setAccessibleName(QStringLiteral("Slot %1").arg(slot + 1));
        connect(chip, &QPushButton::clicked, this, [this, slot] { Q_EMIT slotChosen(slot); });
        m_chips[size_t(slot)] = chip;
        row->addWidget(chip);
    }
    m_replace = new QPushButton(QStringLiteral("Replace"), strip);
    m_replace->setObjectName(QStringLiteral("quadReplace"));
    connect(m_replace, &QPushButton::clicked, this, &QuadViewChrome::replaceRequested);
    row->addWidget(m_replace);
    row->addStretch();
    // The strip has no parent until here, where the scroll area takes ownership of it. Its layout
    // has to be set before this call for the strip to appear.
    scroll->setWidget(strip);
    outer->addWidget(scroll);
}

// Safe to call repeatedly with the same values, as the screen does after each change: the setters
// used here do not emit the signals that buildTop() and buildBottom() listen to.
void QuadViewChrome::show(const Shown &shown)
{
    m_audio->setText(shown.audioLine);
    const QString layoutTip = shown.focusMode ? QStringLiteral("Show 2 x 2 grid") : QStringLiteral("Focus active stream");
    m_layout->setToolTip(layoutTip);
    m_layout->setAccessibleName(layoutTip);
    for (QAction *entry : m_budgetMenu->actions())
        entry->setChecked(entry->data().toInt() == shown.budget);
    m_open->setEnabled(shown.canOpen);
    for (int slot = 0; slot < int(m_chips.size()); ++slot)
        m_chips[size_t(slot)]->setChecked(slot == shown.active);
}

QString QuadViewChrome::audioText() const
{
    return m_audio->text();
}

}  // namespace velmora
