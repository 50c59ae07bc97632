/*
 * Shows the saved recordings and carries out the buttons of their rows. The constructor watches
 * recordingsProvider, and each value it delivers switches the page between loading, an error
 * message and a freshly built set of rows. act sends cancel, retry and remove to the notifier and
 * does not touch the rows itself; they are rebuilt when the provider delivers another value.
 */
#include "ui/screens/downloads/recordings_screen.h"

#include "data/recordings/recordings_notifier.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QLabel>

#include <algorithm>

namespace velmora {

namespace {

QLabel *plainTitle(const QString &text)
{
    QLabel *title = plainLabel(text);
    title->setObjectName(QStringLiteral("pageTitle"));
    setTextRole(title, TextRole::Title);
    return title;
}

}  // namespace

RecordingsScreen::RecordingsScreen(ProviderContainer &container, QWidget *parent)
    : OfflineListPage(container, plainTitle(QStringLiteral("Recordings")), parent)
{
    setObjectName(QStringLiteral("RecordingsScreen"));
    auto *empty = new QLabel(QStringLiteral("No recordings yet.\n\nTap a past programme on a catch-up channel in the "
                                            "EPG and choose \"Save offline\"."),
                             this);
    makePlain(empty);
    empty->setObjectName(QStringLiteral("recordingsEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setContentsMargins(tokens::space6, tokens::space6, tokens::space6, tokens::space6);
    setTextRole(empty, TextRole::Secondary);
    setEmptyView(empty);
    setRemoveMessage(QStringLiteral("The saved file is deleted with it."));
    // Watching starts last, so the first value finds the empty view and the remove message in
    // place.
    m_watch(recordingsProvider, [this](const AsyncValue<Recordings> &value) {
        if (value.isLoading()) {
            showLoading();
        } else if (value.hasError()) {
            showMessage(QStringLiteral("Failed: ") + value.errorWords());
        } else {
            const std::shared_ptr<RecordingsNotifier> recordings = m_watch.notifier(recordingsProvider);
            QList<OfflineRow> rows;
            // Neither loading nor failed means there is a list, so it is dereferenced without a
            // check.
            for (const Recording &recording : *value.valueOrNull())
                rows.append(recordings_screen::recordingTile(recording, recordings->canRetry(recording.id)));
            showRows(std::move(rows));
        }
    });
}

void RecordingsScreen::act(const QString &id, OfflineAction action)
{
    const std::shared_ptr<RecordingsNotifier> recordings = m_watch.notifier(recordingsProvider);
    switch (action) {
    case OfflineAction::play: {
        // The recording is looked up again by id, since the list may have changed after the row
        // was built; if it is gone, or no list is loaded, Play does nothing. state stays in a
        // local for as long as list is used.
        const AsyncValue<Recordings> state = m_watch.value(recordingsProvider);
        const Recordings *list = state.valueOrNull();
        if (!list)
            return;
        const auto found = std::find_if(list->begin(), list->end(), [&id](const Recording &r) { return r.id == id; });
        if (found != list->end())
            if (Router *router = Router::of(this))
                router->push(routes::play, recordings_screen::channel(*found));
        return;
    }
    case OfflineAction::cancel:
        recordings->cancel(id);
        return;
    case OfflineAction::retry:
        // A failed retry is told to the user in a snack bar; runQuietly, used for remove, is given
        // no such handler.
        m_watch.run(recordings->retry(id), [this](const QString &why) { showSnackBar(this, why); });
        return;
    case OfflineAction::remove:
        m_watch.runQuietly(recordings->remove(id));
        return;
    }
}

}  // namespace velmora
