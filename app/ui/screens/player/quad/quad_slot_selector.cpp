/*
 * Draws the four slots as a strip of fixed-width cards and turns clicks and keys on them into
 * signals. It holds no selection of its own: a click or key only reports the slot number, and the
 * cards change when the owner calls show() with new names and a current slot. The cards are plain
 * widgets without a click signal, so an event filter on each supplies it, while the remove buttons
 * use their own.
 */
#include "ui/screens/player/quad/quad_slot_selector.h"

#include "ui/theme/quad_tokens.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace velmora {

namespace {

// A property not set yet reads as false, so turning it off on a new widget does nothing; the style
// property is set only when the state changes.
void markCurrent(QWidget *w, const char *property, bool on)
{
    if (w->property(property).toBool() != on)
        setStyleProperty(w, property, on);
}

}  // namespace

QuadSlotSelector::QuadSlotSelector(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("quadSlotStrip"));
    setFrameShape(QFrame::NoFrame);
    // The row stretches to the strip's width when there is room; the horizontal bar appears only
    // when the four fixed-width cards do not fit.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("quadSlotRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tokens::space2);
    for (int slot = 0; slot < int(m_cards.size()); ++slot) {
        Card &c = m_cards[size_t(slot)];
        c.card = new QWidget(row);
        c.card->setObjectName(QStringLiteral("quadSlotCard"));
        // A plain QWidget does not paint a style sheet background without this attribute.
        c.card->setAttribute(Qt::WA_StyledBackground);
        c.card->setFixedWidth(tokens::quadSlotCard);
        // The card must be able to take focus, by Tab or click, or the key presses that
        // eventFilter() handles would not reach it.
        c.card->setFocusPolicy(Qt::StrongFocus);
        c.card->setCursor(Qt::PointingHandCursor);
        c.card->setAccessibleName(QStringLiteral("Slot %1").arg(slot + 1));
        c.card->installEventFilter(this);
        auto *inner = new QHBoxLayout(c.card);
        inner->setContentsMargins(tokens::space3, tokens::space2, tokens::space1, tokens::space2);
        inner->setSpacing(tokens::space2);
        c.number = plainLabel(QString::number(slot + 1));
        c.number->setObjectName(QStringLiteral("quadSlotNumber"));
        c.number->setAlignment(Qt::AlignCenter);
        c.number->setFixedSize(tokens::space6, tokens::space6);
        inner->addWidget(c.number);
        c.name = plainLabel();
        c.name->setObjectName(QStringLiteral("quadSlotName"));
        c.name->setWordWrap(true);
        // Room for two lines of a wrapped name plus a little space; show() puts the full name in
        // the tooltip.
        c.name->setMaximumHeight(2 * c.name->fontMetrics().lineSpacing() + tokens::space1);
        inner->addWidget(c.name, 1);
        c.remove = new QToolButton(c.card);
        c.remove->setObjectName(QStringLiteral("quadSlotRemove"));
        c.remove->setText(QStringLiteral("\u2715"));
        c.remove->setToolTip(QStringLiteral("Remove"));
        c.remove->setAccessibleName(QStringLiteral("Remove"));
        c.remove->setAutoRaise(true);
        inner->addWidget(c.remove, 0, Qt::AlignTop);
        // The slot is captured by value, as the loop variable is gone when the button is clicked.
        connect(c.remove, &QToolButton::clicked, this, [this, slot] { Q_EMIT removeRequested(slot); });
        layout->addWidget(c.card);
    }
    // Takes up the spare width so that the cards stay together at the leading edge.
    layout->addStretch();
    setWidget(row);
    setFixedHeight(tokens::quadSlotStrip);
}

// This overload hides QWidget::show(), so making the strip itself visible through this type needs
// the qualified name.
void QuadSlotSelector::show(const QStringList &names, int current)
{
    for (int slot = 0; slot < int(m_cards.size()); ++slot) {
        const Card &c = m_cards[size_t(slot)];
        // value() gives "" past the end of a short list, so missing names appear as empty slots.
        const QString name = names.value(slot);
        c.name->setText(name.isEmpty() ? QStringLiteral("Pick channel") : name);
        c.name->setToolTip(name);
        c.remove->setVisible(!name.isEmpty());
        const bool isCurrent = slot == current;
        markCurrent(c.card, "current", isCurrent);
        markCurrent(c.number, "current", isCurrent);
        markCurrent(c.name, "current", isCurrent);
    }
    // Scrolls the current card into view. The clamp keeps the index valid: a current of -1
    // highlights no card and brings the first one into view.
    ensureWidgetVisible(m_cards[size_t(std::clamp(current, 0, 3))].card, 0, 0);
}

// Returns the text on display, so an empty slot gives "Pick channel". The slot must be 0 to 3, as
// the array access is unchecked.
QString QuadSlotSelector::nameText(int slot) const
{
    return m_cards[size_t(slot)].name->text();
}

bool QuadSlotSelector::eventFilter(QObject *watched, QEvent *event)
{
    for (int slot = 0; slot < int(m_cards.size()); ++slot) {
        if (watched != m_cards[size_t(slot)].card)
            continue;
        // The release rather than the press counts as the click. A handled event returns true and
        // goes no further.
        const bool pressed = event->type() == QEvent::MouseButtonRelease;
        const bool keyed = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter
                               || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        if (pressed || keyed) {
            Q_EMIT slotChosen(slot);
            return true;
        }
    }
    // QScrollArea filters the row widget's events itself to follow its size, so whatever is not
    // handled here must reach the base class.
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace velmora
