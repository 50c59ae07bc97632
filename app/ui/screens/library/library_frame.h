#pragma once

// The frame the films and series pages share: the bar (title, sort menu, profiles, settings), and under it
// one of four states: a skeleton while the catalogue first loads, its failure, the message of a library
// without sources, or the library itself (the source sidebar or chips beside one body). The page fills
// the body's sections and tells the frame which state to show.

#include "data/catalogue/catalogue_progress.h"
#include "ui/screens/library/library_layout.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace velmora {

class PosterRail;

struct LibraryFrameTexts
{
    QString title;
    QString emptyMessage;  // no sources
    QString loadingWhat;   // "movies": the noun of the loading line
};

struct LibraryFrameCallbacks
{
    SourceSelect onSource;
    std::function<void(const QString &)> onSearch;
    std::function<void(LibrarySort)> onSort;
};

class LibraryFrame : public QWidget
{
    Q_OBJECT
public:
    LibraryFrame(const LibraryFrameTexts &texts, LibraryFrameCallbacks callbacks, QWidget *parent = nullptr);

    void showSkeleton();
    // Over the skeleton, how far the lists under way have come; nothing while none has told.
    void setLoadingProgress(const std::optional<ListProgress> &progress);
    [[nodiscard]] QLabel *loadingLabel() const { return m_loadingText; }
    [[nodiscard]] QProgressBar *loadingBar() const { return m_loadingBar; }
    void showFailure(const QString &error);
    // Each line names a source and says why its titles are missing.
    void showSourceFailures(const QStringList &lines);
    void showEmpty();
    // The library with its source list; picks the layout for the window's width.
    void showLibrary(const QList<IptvProviderPtr> &sources, const std::optional<QString> &selected);
    [[nodiscard]] bool showsLibrary() const;
    // Sidebar from kLibraryWideWidth up, chips below it.
    void chooseLayout();

    [[nodiscard]] LibraryBody *body() const { return m_body; }
    [[nodiscard]] ProviderSidebar *sidebar() const { return m_sidebar; }
    [[nodiscard]] ProviderChips *chips() const { return m_chips; }
    [[nodiscard]] LibrarySortButton *sortButton() const { return m_sort; }
    [[nodiscard]] QLabel *failureLabel() const { return m_failure; }
    [[nodiscard]] LibraryEmptyState *emptyState() const { return m_empty; }
    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] bool isWideLayout() const { return m_wide; }
    // The rails of the body that are shown, in page order.
    [[nodiscard]] QList<PosterRail *> shownRails() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBar(const QString &title, std::function<void(LibrarySort)> onSort);
    QWidget *buildSkeleton();
    QWidget *buildLibrary(const LibraryFrameCallbacks &callbacks);

    bool m_wide = true;
    QStackedWidget *m_states = nullptr;
    QWidget *m_skeleton = nullptr;
    QString m_loadingWhat;
    QWidget *m_loadingRow = nullptr;
    QLabel *m_loadingText = nullptr;
    QProgressBar *m_loadingBar = nullptr;
    QLabel *m_failure = nullptr;
    LibraryEmptyState *m_empty = nullptr;
    QWidget *m_library = nullptr;
    LibrarySortButton *m_sort = nullptr;
    ProviderSidebar *m_sidebar = nullptr;
    QWidget *m_sideDivider = nullptr;
    ProviderChips *m_chips = nullptr;
    QWidget *m_chipsDivider = nullptr;
    LibraryBody *m_body = nullptr;
};

}  // namespace velmora
