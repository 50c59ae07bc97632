#pragma once

// The command palette's dialog over the routed pages: a field, the listed actions and title matches
// (filtered on every key press), and a footer with its keys. Choosing closes it and then does what the
// entry says. Escape, a click outside its box, or the window's back habits close it without a choice.

#include "platform/state/watch.h"
#include "data/sources/provider_store.h"
#include "ui/screens/palette/palette_actions.h"

#include <QPointer>

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace velmora {

class Router;

class PaletteDialog : public QWidget
{
    Q_OBJECT
public:
    // Covers window (the routed pages' window) and focuses the field; deletes itself when it closes.
    PaletteDialog(ProviderContainer &container, QWidget *window, Router *router);
    ~PaletteDialog() override;

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QListWidget *list() const { return m_list; }
    [[nodiscard]] QWidget *panel() const { return m_panel; }
    [[nodiscard]] bool showsNoMatches() const;
    // The labels of the listed rows, section headings in capitals included.
    [[nodiscard]] QStringList rowTexts() const;

    // Enter in the field: the highlighted row, which each new query sets to its first (an action, else a
    // film, else a series); nothing when nothing matches.
    void runCurrent();
    void chooseRow(int row);
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Entry
    {
        enum Kind { action, film, series } kind = action;
        qsizetype index = 0;
    };
    void buildPanel();
    void relist();
    // The list row of the first entry, -1 when there is none.
    [[nodiscard]] int firstRow() const;
    void addHeading(const QString &title);
    void addRow(LineGlyph icon, const QString &title, const QString &subtitle, Entry entry);
    void run(const Entry &entry);
    void place();

    Watch m_watch;
    QWidget *m_window;
    QPointer<Router> m_router;
    SourceList m_sources;
    QWidget *m_panel = nullptr;
    QLineEdit *m_field = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_noMatches = nullptr;
    QList<PaletteAction> m_actions;
    MovieEntries m_films;
    SeriesEntries m_series;
    TitleIndex<MovieEntry> m_filmIndex;
    TitleIndex<SeriesEntry> m_seriesIndex;
    bool m_watchingTitles = false;
    QList<Entry> m_rows;  // one per list row; headings hold an index of -1
    bool m_closed = false;
};

}  // namespace velmora
