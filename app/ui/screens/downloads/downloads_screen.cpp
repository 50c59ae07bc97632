/*
 * Turns the published download state into rows for the shared offline page, and that page's button
 * presses into calls on the downloads notifier. The constructor's watch callback picks the view
 * for each state it receives, while act() handles one press by id. The two meet only in the
 * notifier: act() leaves the rows on screen alone.
 */
#include "ui/screens/downloads/downloads_screen.h"

#include "data/downloads/downloads_notifier.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/snack_bar_host.h"

namespace velmora {

DownloadsScreen::DownloadsScreen(ProviderContainer &container, QWidget *parent)
    : OfflineListPage(container, new SectionTitle(QStringLiteral("Downloads")), parent)
{
    setObjectName(QStringLiteral("DownloadsScreen"));
    auto *empty = new EmptyState(
        QStringLiteral(":/assets/empty_states/empty-downloads.png"), QStringLiteral("No downloads yet"),
        QStringLiteral("Open any movie and tap the download button to save it for offline viewing."), this);
    empty->setObjectName(QStringLiteral("downloadsEmpty"));
    setEmptyView(empty);
    setRemoveMessage(QStringLiteral("The downloaded file is deleted with it."));
    // Loading is tested before error, and valueOrNull() is dereferenced only once both are ruled
    // out.
    m_watch(downloadsProvider, [this](const AsyncValue<Downloads> &value) {
        if (value.isLoading()) {
            showLoading();
        } else if (value.hasError()) {
            showMessage(QStringLiteral("Error: ") + value.errorWords());
        } else {
            const std::shared_ptr<DownloadsNotifier> downloads = m_watch.notifier(downloadsProvider);
            QList<OfflineRow> rows;
            // canRetry() is asked while the row is built, so a row keeps that answer until the
            // next state arrives.
            for (const Download &download : downloads_screen::newestFirst(*value.valueOrNull()))
                rows.append(downloads_screen::row(download, downloads->canRetry(download.id)));
            showRows(std::move(rows));
        }
    });
}

// A remove gets here after the base page's dialog was confirmed; the other actions come straight
// from the button.
void DownloadsScreen::act(const QString &id, OfflineAction action)
{
    const std::shared_ptr<DownloadsNotifier> downloads = m_watch.notifier(downloadsProvider);
    switch (action) {
    case OfflineAction::play:
        // Looked up again by id, since the entry may have gone since its row was drawn; then
        // nothing opens.
        if (const std::optional<Download> found = downloads->get(id))
            if (Router *router = Router::of(this))
                router->push(routes::play, downloads_screen::channel(*found));
        return;
    case OfflineAction::cancel:
        downloads->cancel(id);
        return;
    case OfflineAction::retry:
        m_watch.run(downloads->retry(id), [this](const QString &why) { showSnackBar(this, why); });
        return;
    case OfflineAction::remove:
        m_watch.runQuietly(downloads->remove(id));
        return;
    }
}

}  // namespace velmora
