/*
 * Exports favourites, playback positions or history as CSV or JSON, one at a time. A click reaches
 * runExport with the loader for its kind; the coroutine marks the page busy, loads the rows, turns
 * them into text, writes the file or falls back to the clipboard, and reports through finish. A
 * failure on the way reaches finish through the handler given to m_watch.run, so either outcome
 * clears m_busy, which blocks further clicks. The kind strings link the tiles, the button lookup,
 * loaderFor and the file name, and must agree between them.
 */
#include "ui/screens/export/export_data_screen.h"

#include "data/export/export_file.h"
#include "data/export/export_text.h"
#include "data/favorites/favorites_notifier.h"
#include "data/library/continue_watching.h"
#include "platform/services.h"
#include "ui/router/opening_focus.h"
#include "ui/router/router.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/snack_bar_host.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace {

// Part of the button names, the m_buttons keys and the file name, so a change here shows in all
// three.
QString formatWord(ExportFormat format)
{
    return format == ExportFormat::csv ? QStringLiteral("csv") : QStringLiteral("json");
}

QCoro::Task<LoadedExport> loadFavorites(ProviderContainer &container)
{
    const QStringList ids = co_await container.readAsync(favoritesProvider);
    co_return LoadedExport{.rows = favoritesRows(ids)};
}

// Every stored position; the continue-watching entries only lend titles to positions stored without one,
// so a source that is down costs those titles, never rows.
QCoro::Task<LoadedExport> loadResume(ProviderContainer &container)
{
    const PlaybackPositions positions = co_await container.readAsync(playbackProvider);
    // A title of spaces counts as missing. When every position has a title, the continue-watching
    // list is not read at all.
    const bool untitled = std::any_of(positions.cbegin(), positions.cend(),
                                      [](const PlaybackPosition &p) { return p.title.trimmed().isEmpty(); });
    ContinueItems listed;
    if (untitled) {
        try {
            listed = co_await container.readAsync(continueWatchingProvider);
        } catch (const std::exception &) {
        }
    }
    co_return LoadedExport{.rows = resumeRows(positions, listed)};
}

QCoro::Task<LoadedExport> loadHistory(ProviderContainer &container)
{
    const std::shared_ptr<SyncRepo> sync = co_await container.readAsync(syncRepoProvider);
    // Passed on whole, not just its rows, because runExport also reads stoppedAtBound from it.
    LoadedExport loaded = co_await historyRows(sync);
    co_return loaded;
}

}  // namespace

ExportDataScreen::ExportDataScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("ExportDataScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageBar(new SectionTitle(QStringLiteral("Export library")), this);
    bar->setContentsMargins(space4, space2, space4, space2);
    layout->addWidget(bar);

    auto *column = new QWidget(this);
    column->setMaximumWidth(columnWide);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(space4, space4, space4, space4);
    rows->setSpacing(space3);
    // One parent for all the tiles, so disabling it in setBusy stops every export button together.
    m_list = new QWidget(column);
    auto *tiles = new QVBoxLayout(m_list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(space2);
    tiles->addWidget(kindTile(QStringLiteral("Favorites"), LineGlyph::heart, QStringLiteral("favorites"), m_list));
    tiles->addWidget(kindTile(QStringLiteral("Continue watching"), LineGlyph::playCircle, QStringLiteral("resume"), m_list));
    tiles->addWidget(kindTile(QStringLiteral("History (cloud scrobbles)"), LineGlyph::history, QStringLiteral("history"), m_list));
    rows->addWidget(m_list);
    m_busyRow = new QWidget(column);
    auto *busyLayout = new QHBoxLayout(m_busyRow);
    busyLayout->setContentsMargins(space6, space6, space6, space6);
    busyLayout->addWidget(new Spinner(pageSpinner, m_busyRow), 0, Qt::AlignCenter);
    m_busyRow->hide();
    rows->addWidget(m_busyRow);
    auto *note = new QLabel(QStringLiteral("Files are saved to your Downloads or Documents folder. If that fails, the "
                                           "export is copied to your clipboard."),
                            column);
    note->setObjectName(QStringLiteral("exportNote"));
    note->setWordWrap(true);
    setTextRole(note, TextRole::Secondary);
    rows->addWidget(note);
    rows->addStretch();
    layout->addWidget(column, 1, Qt::AlignHCenter);
    new OpeningFocus(this, [this] { return firstTabStop(m_list); });
}

QWidget *ExportDataScreen::kindTile(const QString &title, LineGlyph glyph, const QString &kind, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("exportKind"));
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(space4, space3, space4, space3);
    row->setSpacing(space3);
    // The circle's tinted fill gives the label a palette that says nothing about the theme.
    auto *icon = new LineIconLabel(glyph, iconSize, [](const QWidget *w) { return windowThemeOf(w).scheme.primary; }, tile);
    icon->setObjectName(QStringLiteral("exportKindIcon"));
    icon->setFixedSize(rowAvatar, rowAvatar);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    auto *label = new QLabel(title, tile);
    setTextRole(label, TextRole::Strong);
    row->addWidget(label, 1);
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::json}) {
        auto *button = new QPushButton(format == ExportFormat::csv ? QStringLiteral("CSV") : QStringLiteral("JSON"), tile);
        button->setObjectName(QStringLiteral("export_%1_%2").arg(kind, formatWord(format)));
        button->setProperty("tone", QStringLiteral("outlined"));
        // kind is captured by value, as the reference may end with this call while the button
        // lives on.
        connect(button, &QPushButton::clicked, this, [this, kind, format] {
            if (m_busy)
                return;
            m_watch.run(runExport(this, m_watch.container(), kind, format, loaderFor(kind)),
                        [this](const QString &why) { finish(QStringLiteral("Export failed: ") + why); });
        });
        row->addWidget(button);
        m_buttons.insert(kind + u'/' + formatWord(format), button);
    }
    return tile;
}

QPushButton *ExportDataScreen::button(const QString &kind, ExportFormat format) const
{
    // A kind without a tile gives null.
    return m_buttons.value(kind + u'/' + formatWord(format));
}

ExportDataScreen::RowsLoader ExportDataScreen::loaderFor(const QString &kind)
{
    if (kind == QLatin1String("favorites"))
        return &loadFavorites;
    if (kind == QLatin1String("resume"))
        return &loadResume;
    // Any kind not named above loads the history, a misspelt one too.
    return &loadHistory;
}

void ExportDataScreen::setBusy(bool busy)
{
    m_busy = busy;
    // The list is disabled meanwhile, which hands the keyboard of the button that started the export to the
    // next widget of the page: it comes back with the list.
    if (busy) {
        QWidget *focus = QApplication::focusWidget();
        // Recorded before the list is disabled, because disabling moves the focus away. Focus
        // outside the list clears m_pressed, so a button from an earlier export is not brought
        // back.
        m_pressed = focus && m_list->isAncestorOf(focus) ? focus : nullptr;
    }
    m_list->setEnabled(!busy);
    // Comes after the list is enabled again, as a disabled button can't take the focus. The button
    // gets it back while this page is the top route and the focus is nowhere or still on this
    // page; focus that has moved elsewhere is left alone.
    if (!busy && m_pressed && Router::isTopRoute(this)) {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || focus == this || isAncestorOf(focus))
            m_pressed->setFocus(Qt::OtherFocusReason);
    }
    m_busyRow->setVisible(busy);
}

void ExportDataScreen::finish(const QString &message)
{
    // Idle first, so the focus is settled before the message shows, and a receiver of exported
    // finds the page ready for another export.
    setBusy(false);
    showSnackBar(this, message);
    Q_EMIT exported(message);
}

// The coroutine can outlast the page, so it reaches the page through self, which turns null when
// the page is destroyed. kind is a copy kept in the coroutine's frame; container is a reference
// and must stay alive until the end.
QCoro::Task<> ExportDataScreen::runExport(QPointer<ExportDataScreen> self, ProviderContainer &container, QString kind,
                                          ExportFormat format, RowsLoader rows)
{
    self->setBusy(true);
    const LoadedExport loaded = co_await rows(container);
    const QString text = format == ExportFormat::json ? toJsonText(loaded.rows) : toCsv(loaded.rows);
    const QString fileName = exportFileName(kind, formatWord(format), epochMicrosNow());
    const std::optional<QString> path = writeExportFile(*container.read(foldersProvider), fileName, text);
    if (!path)
        QGuiApplication::clipboard()->setText(text);
    const QString bound = loaded.stoppedAtBound
                              ? QStringLiteral(". Only the newest %1 events were exported.").arg(loaded.rows.size())
                              : QString();
    // If the page has gone, the export itself is already done and just the report is dropped. A
    // history cut at 500 rows reads "Saved to /a/b.csv. Only the newest 500 events were exported."
    if (self)
        self->finish((path ? QStringLiteral("Saved to ") + *path : QStringLiteral("Copied to clipboard (") + fileName + u')')
                     + bound);
}

}  // namespace velmora
