#pragma once

// "/export": favourites and continue watching (the rows that page lists) of the current profile, and the
// account's playback events,
// written as CSV or JSON into the Downloads folder (the documents folder without one), or put on the
// clipboard when that fails. One export at a time; leaving the page lets a running one finish quietly.

#include "data/export/export_rows.h"
#include "platform/state/watch.h"
#include "ui/widgets/line_icons.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace velmora {

class Spinner;

enum class ExportFormat { json, csv };

class ExportDataScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ExportDataScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // kind is "favorites", "resume" or "history".
    [[nodiscard]] QPushButton *button(const QString &kind, ExportFormat format) const;
    [[nodiscard]] bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // After each export, with the snack bar's text (for tests and the tour).
    void exported(const QString &message);

private:
    using RowsLoader = std::function<QCoro::Task<LoadedExport>(ProviderContainer &)>;

    [[nodiscard]] QWidget *kindTile(const QString &title, LineGlyph glyph, const QString &kind, QWidget *parent);
    void setBusy(bool busy);
    [[nodiscard]] static RowsLoader loaderFor(const QString &kind);
    static QCoro::Task<> runExport(QPointer<ExportDataScreen> self, ProviderContainer &container, QString kind,
                                   ExportFormat format, RowsLoader rows);
    void finish(const QString &message);

    Watch m_watch;
    bool m_busy = false;
    QPointer<QWidget> m_pressed;
    QWidget *m_list = nullptr;
    QWidget *m_busyRow = nullptr;
    QHash<QString, QPushButton *> m_buttons;  // "<kind>/<csv|json>"
};

}  // namespace velmora
