/*
 * Puts the page bar above a stack of four views and switches between them on request. The
 * constructor builds all four at once, and the show methods then just fill a view and make it
 * current. Source lists go to both the sidebar and the chips, while the window's width decides
 * which of the two is visible. The search, source and sort callbacks are handed straight to the
 * widgets that raise them, so the frame itself does no filtering.
 */
#include "ui/screens/library/library_frame.h"

#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/loading_progress.h"
#include "ui/screens/library/page_column.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/skeleton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

constexpr int kFrameSkeletonTiles = 18;

}  // namespace

LibraryFrame::LibraryFrame(const LibraryFrameTexts &texts, LibraryFrameCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_loadingWhat(texts.loadingWhat)
{
    setObjectName(QStringLiteral("libraryFrame"));
    // The column has to exist before buildBar, which adds the bar through layout(); the stack is
    // added last and so lies below the bar.
    QVBoxLayout *layout = pageColumn(this);
    // Takes onSort out of the callbacks; buildLibrary later uses just onSource and onSearch from
    // what remains.
    buildBar(texts.title, std::move(callbacks.onSort));
    m_states = new QStackedWidget(this);
    m_skeleton = buildSkeleton();
    m_failure = new QLabel(m_states);
    m_failure->setObjectName(QStringLiteral("libraryFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new LibraryEmptyState(texts.emptyMessage, m_states);
    m_library = buildLibrary(callbacks);
    // A stacked widget shows the first page it is given, so the skeleton is what a new frame
    // displays. The casts give the list one element type.
    for (QWidget *state : {m_skeleton, static_cast<QWidget *>(m_failure), static_cast<QWidget *>(m_empty), m_library})
        m_states->addWidget(state);
    layout->addWidget(m_states, 1);
}

void LibraryFrame::buildBar(const QString &title, std::function<void(LibrarySort)> onSort)
{
    auto *bar = new PageBar(new SectionTitle(title), this);
    m_sort = new LibrarySortButton(std::move(onSort), bar);
    bar->addAction(m_sort);
    const auto pushing = [this](LineGlyph glyph, const char *tip, const PlainRoute &route) {
        auto *button = new IconButton(glyph, QLatin1String(tip), this);
        // The handler keeps a reference to the route, not a copy, so a route passed in must
        // outlive the button. The router is looked up at the click, and without one the click does
        // nothing.
        connect(button, &QToolButton::clicked, this, [this, &route] {
            if (Router *router = Router::of(this))
                router->push(route);
        });
        return button;
    };
    bar->addAction(pushing(LineGlyph::person, "Profiles", routes::profiles));
    bar->addAction(pushing(LineGlyph::gear, "Settings", routes::settings));
    layout()->addWidget(bar);
}

QWidget *LibraryFrame::buildSkeleton()
{
    auto *skeleton = new QWidget(m_states);
    auto *column = new QVBoxLayout(skeleton);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_loadingRow = new QWidget(skeleton);
    m_loadingRow->setObjectName(QStringLiteral("libraryLoading"));
    auto *row = new QVBoxLayout(m_loadingRow);
    row->setContentsMargins(tokens::space4, tokens::space3, tokens::space4, 0);
    row->setSpacing(tokens::space2);
    m_loadingText = new QLabel(m_loadingRow);
    m_loadingText->setObjectName(QStringLiteral("libraryLoadingText"));
    setTextRole(m_loadingText, TextRole::Secondary);
    m_loadingBar = new QProgressBar(m_loadingRow);
    m_loadingBar->setObjectName(QStringLiteral("libraryLoadingBar"));
    m_loadingBar->setTextVisible(false);
    m_loadingBar->setFixedHeight(tokens::thinBar);
    row->addWidget(m_loadingText);
    row->addWidget(m_loadingBar);
    // Stays hidden until setLoadingProgress receives a value, so no empty text or bar stands above
    // the tiles.
    m_loadingRow->hide();
    column->addWidget(m_loadingRow);
    // The skeleton sets its minimum height from its own width, which is stale while it is not the shown
    // state; in a scroll area that minimum stays inside and never stretches the window.
    QScrollArea *skeletonScroll = pageScrollArea(QStringLiteral("librarySkeleton"), skeleton);
    skeletonScroll->setWidget(new SkeletonGrid(kFrameSkeletonTiles));
    column->addWidget(skeletonScroll, 1);
    return skeleton;
}

void LibraryFrame::setLoadingProgress(const std::optional<ListProgress> &progress)
{
    // Without progress the whole row goes; its old text and bar values stay behind unseen and are
    // replaced before the row shows again.
    m_loadingRow->setVisible(progress.has_value());
    if (!progress)
        return;
    m_loadingText->setText(loadingProgressText(m_loadingWhat, *progress));
    // A determinate bar only where the servers gave their count.
    m_loadingBar->setVisible(progress->total.has_value());
    if (progress->total) {
        // QProgressBar counts in int, so a larger total is cut to the greatest int. A total of 0
        // gives the range 0 to 0, which Qt draws as a busy bar.
        m_loadingBar->setRange(0, int(std::min<qsizetype>(*progress->total, std::numeric_limits<int>::max())));
        // QProgressBar ignores a value above its maximum, so loaded is capped: 120 loaded of 100
        // shows a full bar instead of leaving the old value.
        m_loadingBar->setValue(int(std::min(progress->loaded, qsizetype(m_loadingBar->maximum()))));
    }
}

QWidget *LibraryFrame::buildLibrary(const LibraryFrameCallbacks &callbacks)
{
    auto *library = new QWidget(m_states);
    auto *column = new QVBoxLayout(library);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The chips and the sidebar are both built here and get their own copy of onSource;
    // chooseLayout later shows one of them with its divider.
    m_chips = new ProviderChips(callbacks.onSource, library);
    m_chipsDivider = makeDivider(QStringLiteral("libraryDivider"), library);
    column->addWidget(m_chips);
    column->addWidget(m_chipsDivider);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new ProviderSidebar(callbacks.onSource, library);
    m_sideDivider = makeDivider(QStringLiteral("libraryDivider"), library, Qt::Vertical);
    row->addWidget(m_sidebar);
    row->addWidget(m_sideDivider);
    // One body in both layouts: its search field keeps showing the text that filters the grid.
    m_body = new LibraryBody(callbacks.onSearch, library);
    row->addWidget(m_body, 1);
    column->addLayout(row, 1);
    return library;
}

void LibraryFrame::showSkeleton()
{
    m_states->setCurrentWidget(m_skeleton);
}

void LibraryFrame::showFailure(const QString &error)
{
    // Shares its label with showSourceFailures, so each call replaces whatever text the other one
    // left.
    m_failure->setText(QStringLiteral("Failed: ") + error);
    m_states->setCurrentWidget(m_failure);
}

void LibraryFrame::showSourceFailures(const QStringList &lines)
{
    m_failure->setText(lines.join(QLatin1Char('\n')));
    m_states->setCurrentWidget(m_failure);
}

void LibraryFrame::showEmpty()
{
    m_states->setCurrentWidget(m_empty);
}

void LibraryFrame::showLibrary(const QList<IptvProviderPtr> &sources, const std::optional<QString> &selected)
{
    m_states->setCurrentWidget(m_library);
    // The layout is chosen again here, in case the width last used is out of date.
    chooseLayout();
    // Both selectors are filled, also the hidden one, so a resize across the limit reveals a list
    // that already has the right sources and selection.
    m_sidebar->setSources(sources, selected);
    m_chips->setSources(sources, selected);
}

bool LibraryFrame::showsLibrary() const
{
    return m_states->currentWidget() == m_library;
}

QWidget *LibraryFrame::currentView() const
{
    return m_states->currentWidget();
}

QList<PosterRail *> LibraryFrame::shownRails() const
{
    QList<PosterRail *> shown;
    // isHidden asks whether the rail itself was hidden, so rails still count while the window is
    // not on screen. The index test drops rails that are children of the column but not in its
    // layout.
    for (PosterRail *rail : m_body->column()->findChildren<PosterRail *>(Qt::FindDirectChildrenOnly))
        if (!rail->isHidden() && m_body->sectionIndex(rail) >= 0)
            shown.append(rail);
    // findChildren does not follow the layout, and a rail inserted later can stand higher up, so
    // the layout index gives the page order.
    std::sort(shown.begin(), shown.end(), [this](PosterRail *a, PosterRail *b) {
        return m_body->sectionIndex(a) < m_body->sectionIndex(b);
    });
    return shown;
}

void LibraryFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

void LibraryFrame::chooseLayout()
{
    // Measures the whole window and not this widget, which may be narrower: a window of 899 gets
    // the chips, one of 900 the sidebar.
    m_wide = isWideLibraryWindow(window() ? window()->width() : width());
    m_sidebar->setVisible(m_wide);
    m_sideDivider->setVisible(m_wide);
    m_chips->setVisible(!m_wide);
    m_chipsDivider->setVisible(!m_wide);
}

}  // namespace velmora
