/*
 * Shows the palette as a child widget covering the window, with a text field above a list of
 * matching actions, films and series. Each change of the text, the sources, the rating cap or the
 * watched titles goes through relist, which rebuilds the result lists, the list widget and m_rows,
 * then places the panel anew. m_rows runs parallel to the widget's items and tells what each one
 * stands for, so a click or Enter leads from a row number through chooseRow to run. Choosing
 * something or cancelling ends in dismiss, which hides the dialog, emits closed and lets Qt delete
 * it.
 */
#include "ui/screens/palette/palette_dialog.h"

#include "data/sources/providers_notifier.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/theme/library_tokens.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace {

QWidget *footer(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("paletteFooter"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(space4, space2, space4, space2);
    row->setSpacing(space4);
    for (const char *hint : {"↵ run", "Esc close"}) {
        auto *label = plainLabel(QString::fromUtf8(hint), bar);
        setTextRole(label, TextRole::Secondary);
        row->addWidget(label);
    }
    row->addStretch();
    // The palette opens with Ctrl+K on this desktop (Meta+K also works where the desktop lets it through).
    auto *shortcut = plainLabel(QStringLiteral("Ctrl+K"), bar);
    shortcut->setObjectName(QStringLiteral("paletteShortcut"));
    setTextRole(shortcut, TextRole::Secondary);
    row->addWidget(shortcut);
    return bar;
}

}  // namespace

PaletteDialog::PaletteDialog(ProviderContainer &container, QWidget *window, Router *router)
    : QWidget(window)
    , m_watch(container)
    , m_window(window)
    , m_router(router)
{
    setObjectName(QStringLiteral("paletteDialog"));
    // Closing schedules the deletion, so no owner has to delete a dismissed dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets must exist before the watches below, whose callbacks call relist and so use the
    // field and the list.
    buildPanel();
    // The dialog is no layout item of the window, so it has to watch for resizes itself to keep
    // covering it.
    m_window->installEventFilter(this);
    m_watch(providersProvider, [this](const AsyncValue<SourceList> &sources) {
        // None while the list loads.
        m_sources = sources.valueOr({});
        relist();
    });
    m_watch(ratingCapProvider, [this](const RatingCap &) { relist(); });
    place();
    show();
    raise();
    m_field->setFocus(Qt::PopupFocusReason);
}

PaletteDialog::~PaletteDialog()
{
    // The callbacks capture this and use the widgets, so the watches end before anything else is
    // torn down.
    m_watch.clear();
}

void PaletteDialog::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("palettePanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_field = new QLineEdit(m_panel);
    m_field->setObjectName(QStringLiteral("paletteField"));
    m_field->setPlaceholderText(QStringLiteral("Type a command, or search movies & series…"));
    m_field->addAction(lineIcon(LineGlyph::search, AppColors::fromScheme(activeTheme().scheme).secondaryText),
                       QLineEdit::LeadingPosition);
    // The filter sees Enter and Down before the line edit does.
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    column->addWidget(makeDivider(QStringLiteral("paletteDivider"), m_panel));
    m_list = new QListWidget(m_panel);
    m_list->setObjectName(QStringLiteral("paletteList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
    m_noMatches = plainLabel(QStringLiteral("No matches"), m_panel);
    m_noMatches->setObjectName(QStringLiteral("paletteNoMatches"));
    m_noMatches->setAlignment(Qt::AlignCenter);
    m_noMatches->setContentsMargins(space4, space6, space4, space6);
    setTextRole(m_noMatches, TextRole::Secondary);
    column->addWidget(m_noMatches);
    column->addWidget(footer(m_panel));
    connect(m_field, &QLineEdit::textChanged, this, &PaletteDialog::relist);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseRow(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { chooseRow(m_list->row(item)); });
}

void PaletteDialog::relist()
{
    const QString query = paletteQuery(m_field->text());
    if (query.size() >= kPaletteTitleMinimum && !m_watchingTitles) {
        // Set before watching, because the callbacks call relist again and would otherwise add the
        // same watches a second time. With "b" typed only actions are searched; "ba" starts both
        // watches, which then stay even if the text gets shorter.
        m_watchingTitles = true;
        m_watch(allMoviesProvider, [this](const AsyncValue<MovieEntries> &films) {
            // The lower-case keys are made once per delivered list, not per key press; while the
            // films load, the index is empty.
            m_filmIndex = indexTitles(films.valueOr({}));
            relist();
        });
        m_watch(allSeriesProvider, [this](const AsyncValue<SeriesEntries> &series) {
            m_seriesIndex = indexTitles(series.valueOr({}));
            relist();
        });
    }
    // Read afresh on each rebuild; the constructor's watch on the cap triggers that rebuild when
    // it changes.
    const RatingCap cap = m_watch.value(ratingCapProvider);
    m_actions = filterActions(baseActions() + sourceActions(m_sources), query);
    m_films = matchTitles(m_filmIndex, query, cap);
    m_series = matchTitles(m_seriesIndex, query, cap);

    m_list->clear();
    // Cleared together with the widget's items, since position i in one must describe position i
    // in the other. The entries hold positions in the three result lists, which were replaced just
    // above.
    m_rows.clear();
    if (!m_actions.isEmpty())
        addHeading(QStringLiteral("Actions"));
    for (qsizetype i = 0; i < m_actions.size(); ++i)
        addRow(m_actions.at(i).icon, m_actions.at(i).label, m_actions.at(i).subtitle.value_or(QString()), {Entry::action, i});
    if (!m_films.isEmpty())
        addHeading(QStringLiteral("Movies"));
    for (qsizetype i = 0; i < m_films.size(); ++i)
        addRow(LineGlyph::film, m_films.at(i).item.title, filmLine(m_films.at(i)), {Entry::film, i});
    if (!m_series.isEmpty())
        addHeading(QStringLiteral("Series"));
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        const SeriesEntry &entry = m_series.at(i);
        addRow(LineGlyph::television, entry.item.title, entry.provider ? entry.provider->name : QString(),
               {Entry::series, i});
    }
    // The row Enter runs is the one highlighted, from the first key on.
    m_list->setCurrentRow(firstRow());
    // Headings are added only for groups that have results, so no rows at all means that nothing
    // matched.
    const bool empty = m_rows.isEmpty();
    m_list->setVisible(!empty);
    m_noMatches->setVisible(empty);
    // The panel's height follows from the rows, so it is worked out again after each rebuild.
    place();
}

void PaletteDialog::addHeading(const QString &title)
{
    auto *item = new QListWidgetItem(title.toUpper(), m_list);
    // Without flags a heading can be neither selected nor reached with the arrow keys.
    item->setFlags(Qt::NoItemFlags);
    item->setData(Qt::UserRole, QStringLiteral("heading"));
    // The index -1 marks a heading; its kind has no meaning, so code must test the index first.
    m_rows.append({Entry::action, -1});
}

void PaletteDialog::addRow(LineGlyph icon, const QString &title, const QString &subtitle, Entry entry)
{
    auto *item = new QListWidgetItem(m_list);
    // The line break separates title from subtitle, and rowTexts relies on it: "Home\nOpen the
    // home hub" gives back "Home".
    item->setText(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    item->setToolTip(title);
    // The scrim behind the panel is dark in both themes: the panel itself is in the active theme.
    item->setIcon(lineIcon(icon, AppColors::fromScheme(activeTheme().scheme).secondaryText));
    m_rows.append(entry);
}

QStringList PaletteDialog::rowTexts() const
{
    QStringList texts;
    // Headings are included, in the upper case they are shown in.
    for (int i = 0; i < m_list->count(); ++i)
        texts.append(m_list->item(i)->text().section(QLatin1Char('\n'), 0, 0));
    return texts;
}

bool PaletteDialog::showsNoMatches() const
{
    // Asks for the label's own hidden flag, because isVisible would also be false whenever a
    // parent is not shown.
    return !m_noMatches->isHidden();
}

int PaletteDialog::firstRow() const
{
    // Skips headings: with any result the first row is a heading at 0, so this gives 1. An empty
    // list gives -1, which clears the current row in relist and is ignored by chooseRow.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).index >= 0)
            return i;
    return -1;
}

void PaletteDialog::runCurrent()
{
    const int current = m_list->currentRow();
    // Falls back to the first real row when nothing, or a heading, is current.
    chooseRow(current >= 0 && m_rows.value(current).index >= 0 ? current : firstRow());
}

void PaletteDialog::chooseRow(int row)
{
    if (row >= 0 && row < m_rows.size() && m_rows.at(row).index >= 0)
        run(m_rows.at(row));
}

void PaletteDialog::run(const Entry &entry)
{
    // Held locally and weakly, because dismiss emits a signal whose receivers may do anything,
    // including ending the router.
    const QPointer<Router> router = m_router;
    if (entry.kind == Entry::film) {
        // Copied before dismiss, since a rebuild during the closed signal would replace the list
        // this position refers to. The series and action branches do the same.
        const MovieEntry film = m_films.at(entry.index);
        dismiss();
        if (router)
            router->push(routes::movieDetail, MovieDetailKey{film.provider, film.item});
        return;
    }
    if (entry.kind == Entry::series) {
        const SeriesEntry series = m_series.at(entry.index);
        dismiss();
        if (router)
            router->push(routes::seriesDetail, SeriesDetailKey{series.provider, series.item});
        return;
    }
    const PaletteAction action = m_actions.at(entry.index);
    if (action.theme) {
        // The theme changes first and the dialog closes after, without navigating.
        m_watch.runQuietly(m_watch.notifier(themeModeProvider)->set(*action.theme));
        dismiss();
        return;
    }
    // The dialog goes first, so the new page does not open underneath it.
    dismiss();
    if (!router)
        return;
    if (action.source)
        router->push(routes::search, routes::Source(action.source));
    else
        router->push(action.path);
}

void PaletteDialog::dismiss()
{
    // Makes a repeated call harmless, for instance one from a receiver of closed, and keeps that
    // signal to a single emission.
    if (m_closed)
        return;
    m_closed = true;
    // A resize between now and the deferred deletion no longer needs a new layout.
    m_window->removeEventFilter(this);
    hide();
    // Emitted before the deletion, so the opener learns at once that the palette is gone.
    Q_EMIT closed();
    close();
}

void PaletteDialog::place()
{
    setGeometry(m_window->rect());
    const int width = std::min(paletteMaxWidth, m_window->width() - 2 * space6);
    int listHeight = 0;
    for (int i = 0; i < m_list->count(); ++i)
        listHeight += m_list->sizeHintForRow(i);
    const int wanted = std::max(0, listHeight + 2 * m_list->frameWidth());
    // The list first gets its full height, so that subtracting it from the layout's hint leaves
    // the height of everything else in the panel.
    m_list->setFixedHeight(wanted);
    m_panel->setFixedWidth(std::max(0, width));
    const int room = std::min(paletteMaxHeight, m_window->height() - paletteTop - space6);
    // A long list scrolls inside the room the field and the footer leave it, never over the footer.
    const int others = m_panel->layout()->sizeHint().height() - wanted;
    // With 400 px of room and 100 px for the other parts, a list wanting 600 px gets 300 and
    // scrolls, and the panel is 400 high. One wanting 120 px keeps it, and the panel is 220 high.
    m_list->setFixedHeight(std::clamp(room - others, 0, wanted));
    const int height = std::min(room, m_panel->layout()->sizeHint().height());
    m_panel->setGeometry((m_window->width() - width) / 2, paletteTop, width, std::max(0, height));
}

bool PaletteDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed, not consumed, so the window still handles it.
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    if (event->type() != QEvent::KeyPress || (watched != m_field && watched != m_list))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_field && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        runCurrent();
        return true;
    }
    if (watched == m_field && key->key() == Qt::Key_Down && m_list->isVisible()) {
        // The first row is already highlighted: Down moves on to the next one.
        m_list->setFocus();
        const int current = m_list->currentRow();
        // Headings are passed over: from the last action the highlight jumps past the next heading
        // to the first film. On the last row the loop finds nothing and the highlight stays,
        // though the focus has moved to the list.
        for (int i = current < 0 ? 0 : current + 1; i < m_rows.size(); ++i) {
            if (m_rows.at(i).index >= 0) {
                m_list->setCurrentRow(i);
                break;
            }
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PaletteDialog::paintEvent(QPaintEvent *)
{
    // The scrim comes from the global style sheet, which a plain QWidget subclass only draws this way.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void PaletteDialog::mousePressEvent(QMouseEvent *event)
{
    // A click on the panel's own ground comes up here too; only one outside it closes.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
    // Accepted either way, so the click does not travel on to the window behind the scrim.
    event->accept();
}

void PaletteDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys that the field or the list leaves unhandled come up to the dialog, so closing works
    // with the focus in either.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        dismiss();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

bool PaletteDialog::focusNextPrevChild(bool next)
{
    // Modal: Tab moves between the field and the list only.
    (m_field->hasFocus() == next && m_list->isVisible() ? static_cast<QWidget *>(m_list) : m_field)->setFocus();
    // Reporting the move as handled keeps Qt from passing the focus on to a widget of the page
    // behind.
    return true;
}

}  // namespace velmora
