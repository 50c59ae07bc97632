/*
 * Shows one film's download state on a button and carries out the action that belongs to it. The
 * downloads watch looks up the film's entry and showState() turns it into m_state, which press()
 * reads later, so a press does what the label says. press() does not change the look itself; that
 * waits for the next report from the provider. The coroutines may resume after the button is gone,
 * so they test a QPointer before touching members again.
 */
#include "ui/screens/library/detail/download_button.h"

#include "data/catalogue/catalogue_urls.h"
#include "data/downloads/download.h"
#include "data/downloads/downloads_notifier.h"
#include "data/sources/source_failure.h"
#include "platform/failure_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/snack_bar_host.h"

#include <QEvent>
#include <QPointer>

namespace velmora {

DownloadButton::DownloadButton(ProviderContainer &container, IptvProviderPtr provider, VodItem film, QWidget *parent)
    : QPushButton(parent)
    , m_watch(container)
    , m_provider(std::move(provider))
    , m_film(std::move(film))
{
    setObjectName(QStringLiteral("detailDownload"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Gives the button a label and an action before the first report; a list without a value leads
    // to the same "Download" state.
    showState(std::nullopt);
    connect(this, &QPushButton::clicked, this, &DownloadButton::press);
    m_watch(downloadsProvider, [this](const AsyncValue<Downloads> &downloads) {
        std::optional<Download> mine;
        if (const Downloads *list = downloads.valueOrNull()) {
            for (const Download &download : *list)
                if (download.id == m_film.id)
                    mine = download;
        }
        showState(mine);
    });
}

void DownloadButton::showState(const std::optional<Download> &download)
{
    m_state = downloadButtonState(download);
    setText(m_state.label);
    setAccessibleName(m_state.label);
    setStyleProperty(this, "accent", m_state.accent);
    redrawIcon();
}

void DownloadButton::redrawIcon()
{
    // The icon is drawn in one fixed colour and does not follow the palette by itself, which is
    // why changeEvent() calls this again after a theme change.
    const QColor colour = m_state.accent ? QColor::fromRgba(kAccentColor) : palette().color(QPalette::ButtonText);
    setIcon(lineIcon(m_state.glyph, colour));
}

void DownloadButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        redrawIcon();
}

void DownloadButton::press()
{
    const auto notifier = m_watch.notifier(downloadsProvider);
    switch (m_state.action) {
    case DownloadAction::enqueue:
        m_watch.runQuietly(enqueue(true));
        return;
    case DownloadAction::cancel:
        notifier->cancel(m_film.id);
        return;
    case DownloadAction::remove:
        m_watch.runQuietly(removeAfterAsking());
        return;
    case DownloadAction::retry:
        m_watch.runQuietly(retry());
        return;
    }
}

QCoro::Task<> DownloadButton::enqueue(bool announce)
{
    const QPointer<DownloadButton> self(this);
    DownloadRequest request;
    request.id = m_film.id;
    request.title = m_film.title;
    // A film without an extension is requested as mp4.
    request.ext = m_film.ext.isEmpty() ? QStringLiteral("mp4") : m_film.ext;
    request.poster = m_film.poster;
    try {
        // Built inside the try, so a failure here gives the same message as a failed enqueue.
        request.url = m_provider ? vodUrl(*m_provider, m_film) : QString();
        co_await m_watch.notifier(downloadsProvider)->enqueue(std::move(request));
    } catch (...) {
        // The exception ends here: the caller sees a normal finish, and a button that is gone
        // shows nothing.
        if (self)
            showSnackBar(this, QStringLiteral("Download failed: ")
                                   + failureWords(std::current_exception(),
                                                  sourceFailure(m_provider, downloadItemWords(m_film.id))));
        co_return;
    }
    // retry() passes false and stays silent on success; a failure is reported either way.
    if (self && announce)
        showSnackBar(this, QStringLiteral("Download started"));
}

QCoro::Task<> DownloadButton::removeAfterAsking()
{
    const QPointer<DownloadButton> self(this);
    // A named value: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
    ConfirmOptions question{.title = QStringLiteral("Delete download?"),
                            .message = m_film.title,
                            .confirmLabel = QStringLiteral("Delete"),
                            .destructive = true};
    const bool confirmed = co_await ConfirmDialog::ask(this, std::move(question));
    // The button can disappear while the dialog is open, so self is tested before m_watch and
    // m_film are used.
    if (!self || !confirmed)
        co_return;
    co_await m_watch.notifier(downloadsProvider)->remove(m_film.id);
}

QCoro::Task<> DownloadButton::retry()
{
    const QPointer<DownloadButton> self(this);
    // The old entry goes before the same id is queued again. If removing it throws, the coroutine
    // ends here and nothing is queued.
    co_await m_watch.notifier(downloadsProvider)->remove(m_film.id);
    if (self)
        co_await enqueue(false);
}

}  // namespace velmora
