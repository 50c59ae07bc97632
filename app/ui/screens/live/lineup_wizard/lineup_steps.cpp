/*
 * Builds the widgets of the wizard's switch page and chip pages, and the heading block they share.
 * A user's click leaves through the callbacks handed over at construction; the owner's state comes
 * back in through present(), which blocks the widgets' signals while it sets them. That split lets
 * the owner redraw a page from inside one of its own callbacks without starting a loop.
 */
#include "ui/screens/live/lineup_wizard/lineup_steps.h"

#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kChipColumns = 3;

// Passing the page to the constructor installs the layout on it, which is how addStepHeading can
// fetch it again through page->layout().
QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(space6, space4, space6, space4);
    layout->setSpacing(space3);
    return layout;
}

// A switch with its subtitle under it.
QCheckBox *switchRow(QVBoxLayout *layout, QWidget *page, const QString &title, const QString &subtitle,
                     std::function<void(bool)> onChange)
{
    auto *box = new QCheckBox(title, page);
    box->setObjectName(QStringLiteral("wizardSwitch"));
    // toggled also fires when code changes the box, not only on a click, which is why
    // StepCleanup::present has to block signals. With the page as context, the connection ends
    // when the page is destroyed.
    QObject::connect(box, &QCheckBox::toggled, page, [onChange = std::move(onChange)](bool on) { onChange(on); });
    auto *note = plainLabel(subtitle, page);
    setTextRole(note, TextRole::Secondary);
    note->setContentsMargins(space6, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(note);
    return box;
}

}  // namespace

// The cast is unchecked: the page must already have a QVBoxLayout, as pageLayout gives it. Rows
// are appended, so call this before adding the page's other content. An empty glyph leaves the
// icon out.
void addStepHeading(QWidget *page, const QString &heading, const QString &text, const QString &glyph)
{
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    auto *row = new QHBoxLayout;
    row->setSpacing(space2);
    if (!glyph.isEmpty()) {
        auto *icon = plainLabel(glyph, page);
        setTextRole(icon, TextRole::Icon);
        row->addWidget(icon);
    }
    auto *title = plainLabel(heading, page);
    setTextRole(title, TextRole::Title);
    row->addWidget(title, 1);
    layout->addLayout(row);
    auto *body = plainLabel(text, page);
    body->setWordWrap(true);
    setTextRole(body, TextRole::Secondary);
    layout->addWidget(body);
}

// Both counts are written into the subtitles once and do not follow the switches later.
StepCleanup::StepCleanup(int cruftCount, int adultCount, std::function<void(bool)> onHideCruft,
                         std::function<void(bool)> onHideAdult, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = pageLayout(this);
    addStepHeading(this, QStringLiteral("Clean up the noise"),
                   QStringLiteral("Most IPTV playlists ship with separator rows, test channels, and placeholders. "
                                  "We can hide them in one tap."));
    layout->addSpacing(space2);
    m_cruft = switchRow(layout, this, QStringLiteral("Hide separator / test / placeholder rows"),
                        QString::number(cruftCount) + QStringLiteral(" channels match cruft patterns"),
                        std::move(onHideCruft));
    m_adult = switchRow(layout, this, QStringLiteral("Hide adult / 18+ groups"),
                        QString::number(adultCount) + QStringLiteral(" channels detected"), std::move(onHideAdult));
    layout->addSpacing(space2);
    auto *tip = plainLabel(QStringLiteral("Tip: you can re-run this wizard from Settings or the home menu any time. "
                                          "Hidden channels are remembered per-provider and sync to your other devices."),
                           this);
    tip->setObjectName(QStringLiteral("wizardTip"));
    tip->setWordWrap(true);
    layout->addWidget(tip);
    layout->addStretch(1);
}

// Without the blockers, setChecked would emit toggled and run the callbacks as if the user had
// clicked. They unblock when the method returns.
void StepCleanup::present(bool hideCruft, bool hideAdult)
{
    const QSignalBlocker a(m_cruft);
    const QSignalBlocker b(m_adult);
    m_cruft->setChecked(hideCruft);
    m_adult->setChecked(hideAdult);
}

StepChips::StepChips(const QString &heading, const QString &text, const QList<ChipEntry> &entries,
                     const QList<ChipAction> &actions, const QString &emptyNote,
                     std::function<void(const QString &, bool)> onToggle, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = pageLayout(this);
    addStepHeading(this, heading, text);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(space2);
    grid->setVerticalSpacing(space2);
    // Entries fill the grid row by row in the given order: index 4 lands in row 4 / 3 = 1, column
    // 4 % 3 = 1.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto *chip = new QPushButton(entries.at(i).label, this);
        chip->setObjectName(QStringLiteral("wizardChip"));
        // The key is kept twice: as a property, by which present() and chip() recognise the
        // button, and as a copy in the toggle callback.
        chip->setProperty("key", entries.at(i).key);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setToolTip(entries.at(i).label);
        const QString key = entries.at(i).key;
        connect(chip, &QPushButton::toggled, this, [onToggle, key](bool on) { onToggle(key, on); });
        grid->addWidget(chip, int(i / kChipColumns), int(i % kChipColumns));
        m_chips << chip;
    }
    // Equal columns, so a lone chip keeps a chip's width.
    for (int c = 0; c < kChipColumns; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    if (entries.isEmpty() && !emptyNote.isEmpty()) {
        auto *note = plainLabel(emptyNote, this);
        note->setWordWrap(true);
        setTextRole(note, TextRole::Secondary);
        layout->addWidget(note);
    }
    if (!actions.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(space2);
        for (const ChipAction &a : actions) {
            auto *button = new QPushButton(a.text, this);
            button->setObjectName(QStringLiteral("wizardTextButton"));
            button->setCursor(Qt::PointingHandCursor);
            // Copies the function into the connection, so the caller's action list may be a
            // temporary that is gone by the time of the click.
            connect(button, &QPushButton::clicked, this, [run = a.run] { run(); });
            row->addWidget(button);
        }
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
}

// Sets each chip both ways, so a chip missing from the set is unchecked. Selected keys without a
// chip are passed over and stay in the caller's set.
void StepChips::present(const QSet<QString> &selected)
{
    for (QPushButton *chip : std::as_const(m_chips)) {
        const QSignalBlocker block(chip);
        chip->setChecked(selected.contains(chip->property("key").toString()));
    }
}

// Returns null when no chip has the key.
QPushButton *StepChips::chip(const QString &key) const
{
    for (QPushButton *chip : m_chips) {
        if (chip->property("key").toString() == key)
            return chip;
    }
    return nullptr;
}

// Finds the button by object name and visible text, so renaming either one breaks the lookup.
// Returns null when nothing matches.
QPushButton *StepChips::action(const QString &text) const
{
    for (auto *button : findChildren<QPushButton *>(QStringLiteral("wizardTextButton"))) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

}  // namespace velmora
