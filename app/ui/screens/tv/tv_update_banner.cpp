/*
 * Shows the updater's state as a banner and sends the two button clicks back to the updater. Each
 * state goes through updateBannerTexts() to present(), which sets the texts and what is visible.
 * The click handlers touch no widget, so a click shows here only once the state it leads to
 * arrives.
 */
#include "ui/screens/tv/tv_update_banner.h"

#include "data/update/updater_notifier.h"
#include "ui/router/router.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_paint.h"
#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using namespace tv_look;

namespace {
constexpr int kProgressSteps = 1000;
}

TvUpdateBanner::TvUpdateBanner(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_title(plainLabel({}, this))
    , m_text(plainLabel({}, this))
    , m_progress(new QProgressBar(this))
    , m_action(new TvButton(TvButton::Look::filled, LineGlyph::downloadDone, QString(), this))
    , m_later(new TvButton(TvButton::Look::text, QStringLiteral("Later"), this))
{
    setObjectName(QStringLiteral("tvUpdateBanner"));
    // A QWidget subclass with its own meta-object does not paint a style sheet's background
    // without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(bannerPad, bannerPad, bannerPad, bannerPad);
    row->setSpacing(bannerPad);
    row->addWidget(new LineIconLabel(LineGlyph::update, buttonIcon, [](const QWidget *) { return tvColour(accent); }, this),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(tokens::space1);
    m_title->setObjectName(QStringLiteral("tvBannerTitle"));
    m_text->setObjectName(QStringLiteral("tvBannerText"));
    m_text->setWordWrap(true);
    m_progress->setObjectName(QStringLiteral("tvBannerProgress"));
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    texts->addWidget(m_progress);
    row->addLayout(texts, 1);
    m_action->setObjectName(QStringLiteral("tvBannerAction"));
    m_later->setObjectName(QStringLiteral("tvBannerLater"));
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addWidget(m_later, 0, Qt::AlignVCenter);
    setTabOrder(m_action, m_later);

    connect(m_action, &QAbstractButton::clicked, this, [this] {
        m_watch.runQuietly(m_watch.notifier(updaterProvider)->downloadAndInstall());
    });
    connect(m_later, &QAbstractButton::clicked, this, [this] { m_watch.notifier(updaterProvider)->dismiss(); });
    // Hidden before the watch starts, so this cannot undo a visibility that present() sets.
    hide();
    m_watch(updaterProvider, [this](const UpdateState &state) { present(updateBannerTexts(state)); });
}

void TvUpdateBanner::present(const TvUpdateBannerTexts &texts)
{
    // Has to be worked out before m_texts is overwritten. True when the banner was hidden or the
    // downloading flag flips; a refresh with the same flag gives false, so it does not pull the
    // focus back to the button.
    const bool appears = texts.shown && (!m_texts.shown || m_texts.downloading != texts.downloading);
    m_texts = texts;
    setVisible(texts.shown);
    if (!texts.shown)
        return;
    m_title->setText(texts.title);
    m_text->setText(texts.text);
    m_progress->setVisible(texts.downloading);
    // 37 percent gives 37 * 1000 / 100 = step 370.
    m_progress->setValue(texts.percent * kProgressSteps / 100);
    m_action->setVisible(!texts.downloading);
    m_action->setText(texts.actionLabel);
    m_action->setAccessibleName(texts.actionLabel);
    m_action->updateGeometry();
    m_later->setEnabled(texts.laterEnabled);
    if (appears && !texts.downloading) {
        // Runs from the event loop; by then another state may have hidden the button, hence the
        // check. With m_action as context, the call is dropped if the button is destroyed first.
        QTimer::singleShot(0, m_action, [button = m_action] {
            if (button->isVisible())
                focusIfTopRoute(button);
        });
    }
}

}  // namespace velmora
