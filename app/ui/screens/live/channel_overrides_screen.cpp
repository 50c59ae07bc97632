/*
 * Lists the remembered track choices and sends requests to clear them. Two watches feed the page:
 * the overrides map goes to showValue, which switches between spinner, message and list, while
 * names go to nameRows, which relabels the rows already built. Row menus end in choose and the
 * bar's button in clearAll; neither touches the rows, which are rebuilt when the watch delivers a
 * new map. m_shown keeps the last map received, which decides whether the button is visible and is
 * what clearAll works through.
 */
#include "ui/screens/live/channel_overrides_screen.h"

#include "platform/net/redact.h"
#include "ui/router/opening_focus.h"
#include "ui/screens/live/pretty_id.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {


// The text holds a dash in UTF-8, so it has to be read with fromUtf8; fromLatin1 would garble it.
const char *kEmptyText = "No per-channel overrides yet.\n\nWhen you change the audio or subtitle track during playback, "
                         "Velmorane remembers it for that channel only — they show up here.";

// A kind that is neither "episode" nor "vod", the empty string included, falls through to the last
// glyph, so the avatar is not left blank.
QString kindGlyph(const QString &kind)
{
    if (kind == QLatin1String("episode"))
        return QStringLiteral("▷");
    if (kind == QLatin1String("vod"))
        return QStringLiteral("▤");
    return QStringLiteral("▣");
}

// The item's own name where a source knows it, else what its id tells.
QString rowLabel(const QString &id, const OverrideNames &names)
{
    const QString name = names.byId.value(id);
    return name.isEmpty() ? prettyId(id).label : name;
}

// The row owns its labels, button and menu through Qt parents, so deleting the row removes them
// and their connections. The caller passes the label in, since it may come from the names or from
// the id; the id itself is needed here for the glyph and the menu.
QWidget *overrideRow(const QString &id, const ChannelTrackOverride &entry, const QString &label,
                     ChannelOverridesScreen *screen, QWidget *parent)
{
    const PrettyId pretty = prettyId(id);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("overrideRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(space4, space2, space2, space2);
    layout->setSpacing(space3);
    auto *avatar = new QLabel(kindGlyph(pretty.kind), row);
    avatar->setObjectName(QStringLiteral("overrideAvatar"));
    avatar->setProperty("kind", pretty.kind);
    avatar->setFixedSize(tokens::rowAvatar, tokens::rowAvatar);
    avatar->setAlignment(Qt::AlignCenter);
    layout->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = plainLabel(label, row);
    // nameRows finds the label by this object name when names arrive, so the two strings must stay
    // equal.
    title->setObjectName(QStringLiteral("overrideTitle"));
    title->setToolTip(label);
    title->setMinimumWidth(0);
    // Ignored takes the text's width out of the layout, so a long name is cut instead of pushing
    // the menu button out of the row. The tooltip still gives it in full.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(title, TextRole::Strong);
    auto *subtitle = plainLabel(overrideSubtitle(entry), row);
    subtitle->setObjectName(QStringLiteral("overrideSubtitle"));
    setTextRole(subtitle, TextRole::Secondary);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto *more = new QToolButton(row);
    more->setObjectName(QStringLiteral("overrideMore"));
    more->setText(QStringLiteral("⋮"));
    more->setToolTip(QStringLiteral("More"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    // The handler fires after this function has returned, so it holds its own copies of the id and
    // the value. With the screen as context, the connection ends when the screen is destroyed.
    const auto add = [menu, screen, id](const char *title, const char *value) {
        QAction *action = menu->addAction(QString::fromUtf8(title));
        action->setData(QString::fromLatin1(value));
        QObject::connect(action, &QAction::triggered, screen, [screen, id, value = QString::fromLatin1(value)] {
            screen->choose(id, value);
        });
    };
    add("Clear audio", "clear_audio");
    add("Clear subtitles", "clear_sub");
    menu->addSeparator();
    add("Remove this override", "clear_all");
    more->setMenu(menu);
    layout->addWidget(more);
    return row;
}

}  // namespace

// The watches are set up last because their callbacks use the stack, the list and the button, and
// those pointers have no value until the lines above have run.
ChannelOverridesScreen::ChannelOverridesScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("ChannelOverridesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageBar(new SectionTitle(QStringLiteral("Channel Overrides")), this);
    bar->setContentsMargins(space4, space2, space4, space2);
    m_clearAll = new QPushButton(QStringLiteral("⌫  Clear all"), this);
    m_clearAll->setObjectName(QStringLiteral("overridesClearAll"));
    m_clearAll->setFlat(true);
    bar->addAction(m_clearAll);
    layout->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *spinner = new QProgressBar(m_loading);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(columnNarrow / 2);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // One label serves both the error and the empty text; showValue sets the words before bringing
    // it to the front.
    m_message = plainLabel({}, m_stack);
    m_message->setObjectName(QStringLiteral("overridesMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(space6, space6, space6, space6);
    m_list = new QListWidget(m_stack);
    m_list->setObjectName(QStringLiteral("overridesList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);
    // Item widgets live inside the list's viewport, so the search for a tab stop starts there.
    // While the spinner or the message is in front, the callback gives no widget.
    m_openingFocus = new OpeningFocus(this, [this]() -> QWidget * {
        return m_stack->currentWidget() == m_list ? firstTabStop(m_list->viewport()) : nullptr;
    });

    connect(m_clearAll, &QPushButton::clicked, this, &ChannelOverridesScreen::clearAll);
    m_watch(channelTrackOverridesProvider, [this](const AsyncValue<ChannelTrackOverrides> &v) { showValue(v); });
    // Names come later than the map, from the sources; until then a row shows what its id says.
    m_watch(overrideNamesProvider, [this](const AsyncValue<OverrideNames> &names) {
        // A state without a value leaves the names already known in place, so the rows do not fall
        // back to their ids.
        if (!names.hasValue())
            return;
        m_names = *names.valueOrNull();
        nameRows();
    });
}

// The order of the tests matters: the value is dereferenced only after loading and error have
// returned. Those two leave m_shown alone, so with three overrides shown, a reload brings the
// spinner but keeps "Clear all" visible; on the first load the map is still empty and the button
// is hidden.
void ChannelOverridesScreen::showValue(const AsyncValue<ChannelTrackOverrides> &value)
{
    if (value.isLoading()) {
        m_clearAll->setVisible(!m_shown.isEmpty());
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (value.hasError()) {
        m_message->setText(QStringLiteral("Error: ") + value.errorWords());
        m_message->setStyleSheet(QString());
        m_clearAll->setVisible(!m_shown.isEmpty());
        m_stack->setCurrentWidget(m_message);
        return;
    }
    m_shown = *value.valueOrNull();
    m_clearAll->setVisible(!m_shown.isEmpty());
    // fillList is not reached for an empty map, so the rows of the previous map have to go here.
    m_list->clear();
    if (m_shown.isEmpty()) {
        m_message->setText(QString::fromUtf8(kEmptyText));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    fillList();
    m_stack->setCurrentWidget(m_list);
    // This comes after the page switch because the focus callback finds a widget only when the
    // list is the current page.
    m_openingFocus->settle();
}

// Names and map may come in either order. If the names are first, there are no rows yet and
// fillList picks them up from m_names; if they are later, this loop replaces the labels. An id
// missing from the names goes back to the label made from the id.
void ChannelOverridesScreen::nameRows()
{
    // In place: a row's menu may be open while the names arrive.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        QWidget *row = m_list->itemWidget(item);
        auto *title = row ? row->findChild<QLabel *>(QStringLiteral("overrideTitle")) : nullptr;
        if (!title)
            continue;
        const QString label = rowLabel(item->data(Qt::UserRole).toString(), m_names);
        title->setText(label);
        title->setToolTip(label);
    }
}

// Rows follow the order of sortedOverrides, not that of m_shown. Each item keeps its id under
// Qt::UserRole, which is how nameRows and shownIds know whose row it is.
void ChannelOverridesScreen::fillList()
{
    m_list->clear();
    for (const auto &[id, entry] : sortedOverrides(m_shown)) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, id);
        QWidget *row = overrideRow(id, entry, rowLabel(id, m_names), this, m_list);
        // A list item does not take its size from its widget; without the hint the row would get
        // the height of an item with no text.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

QStringList ChannelOverridesScreen::shownIds() const
{
    QStringList ids;
    // Rows of the last map may still exist behind the spinner or an error, so the current page is
    // tested rather than the row count.
    if (m_stack->currentWidget() != m_list)
        return ids;
    for (int i = 0; i < m_list->count(); ++i)
        ids << m_list->item(i)->data(Qt::UserRole).toString();
    return ids;
}

QString ChannelOverridesScreen::messageText() const
{
    return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

// Clearing one track stores an empty language for it through its own setter, which leaves the
// other track out of the call. Removing the override stores a default-built entry under the id. A
// value outside these three does nothing.
void ChannelOverridesScreen::choose(const QString &id, const QString &value)
{
    auto *notifier = m_watch.notifier(channelTrackOverridesProvider).get();
    const auto failed = [this](const QString &why) { showSnackBar(this, redact(why)); };
    if (value == QLatin1String("clear_audio"))
        m_watch.run(notifier->setAudio(id, QString()), failed);
    else if (value == QLatin1String("clear_sub"))
        m_watch.run(notifier->setSubtitle(id, QString()), failed);
    else if (value == QLatin1String("clear_all"))
        m_watch.run(notifier->set(id, ChannelTrackOverride{}), failed);
}

void ChannelOverridesScreen::clearAll()
{
    m_watch.run(clearEvery(this, m_shown), [this](const QString &why) { showSnackBar(this, redact(why)); });
}

// The coroutine is static and takes a QPointer because the screen can be destroyed while the
// dialog is open or a write is pending. Both parameters are taken by value and so live in the
// coroutine's frame. The copied map matters too: a watch callback may replace m_shown between two
// writes, which would break a loop running over it.
QCoro::Task<> ChannelOverridesScreen::clearEvery(QPointer<ChannelOverridesScreen> self, ChannelTrackOverrides shown)
{
    ConfirmOptions options{
        .title = QStringLiteral("Clear all overrides?"),
        .message = QStringLiteral("Removes every per-channel audio/subtitle override. Channels will fall back to your "
                                  "global preferences."),
        .confirmLabel = QStringLiteral("Clear all"),
    };
    const bool confirmed = co_await ConfirmDialog::ask(self, options);
    if (!confirmed || !self)
        co_return;
    // Writes run one after another. If the second of three throws, the loop ends there: the first
    // has been written and the third is untouched.
    for (const auto &[id, entry] : shown) {
        // The previous round suspended at its co_await, so the screen has to be checked again
        // before m_watch is used.
        if (!self)
            co_return;
        auto notifier = self->m_watch.notifier(channelTrackOverridesProvider);
        const ChannelTrackOverride empty;
        co_await notifier->set(id, empty);
    }
}

}  // namespace velmora
