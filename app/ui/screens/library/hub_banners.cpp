#include "ui/screens/library/hub_banners.h"

#include "data/account/provisioning/sign_on_state.h"
#include "data/live/xtream_expiry.h"
#include "data/update/updater_notifier.h"
#include "platform/clock.h"
#include "platform/failure_text.h"
#include "platform/services.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

using namespace tokens;

namespace {

// The icon colour of a card's tone, where the icon is drawn.
LineIconLabel::Colour toneColour(HubTone tone)
{
    return [tone](const QWidget *w) { return hubTone(themeAt(w), tone).foreground; };
}

QWidget *card(const char *name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setAttribute(Qt::WA_StyledBackground);
    return box;
}

const char *formName(ExpiryForm form)
{
    switch (form) {
    case ExpiryForm::expired: return "expired";
    case ExpiryForm::expiresIn: return "expiresIn";
    case ExpiryForm::activeUntil: break;
    }
    return "activeUntil";
}

}  // namespace

// --- Provisioning warnings -------------------------------------------------------------------------

ProvisionWarningBanner::ProvisionWarningBanner(ProviderContainer &container, std::function<void()> onRecovered,
                                               QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_onRecovered(std::move(onRecovered))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *box = card("hubWarningCard", this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(space4, space3, space3, space3);
    row->setSpacing(space3);
    row->addWidget(new LineIconLabel(LineGlyph::warning, iconSize, toneColour(HubTone::error), box), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space1);
    m_headline = plainLabel({}, box);
    m_headline->setWordWrap(true);
    setTextRole(m_headline, TextRole::Strong);
    m_details = plainLabel({}, box);
    m_details->setObjectName(QStringLiteral("hubCardDetail"));
    m_details->setWordWrap(true);
    texts->addWidget(m_headline);
    texts->addWidget(m_details);
    row->addLayout(texts, 1);
    m_retry = new BusyButton(QStringLiteral("Retry"), box);
    m_retry->setObjectName(QStringLiteral("hubCardAction"));
    m_retry->setFlat(true);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    outer->addWidget(box);
    connect(m_retry, &QPushButton::clicked, this, &ProvisionWarningBanner::retry);
}

void ProvisionWarningBanner::setWarnings(const QStringList &warnings)
{
    QStringList mapped;
    for (const QString &warning : warnings)
        mapped.append(friendlyWarning(warning));
    if (mapped.size() == 1) {
        m_headline->setText(mapped.first());
        m_details->clear();
    } else {
        m_headline->setText(QStringLiteral("Some services are unavailable"));
        m_details->setText(mapped.join(u'\n'));
    }
    m_details->setVisible(mapped.size() > 1);
}

QString ProvisionWarningBanner::headline() const
{
    return m_headline->text();
}

QStringList ProvisionWarningBanner::details() const
{
    return m_details->text().isEmpty() ? QStringList() : m_details->text().split(u'\n');
}

void ProvisionWarningBanner::setBusy(bool busy)
{
    m_busy = busy;
    m_retry->setBusy(busy);
}

void ProvisionWarningBanner::retry()
{
    if (m_busy)
        return;
    setBusy(true);
    m_watch.runQuietly(retryFlow(this, m_watch.container()));
}

QCoro::Task<> ProvisionWarningBanner::retryFlow(QPointer<ProvisionWarningBanner> self, ProviderContainer &container)
{
    std::optional<SignOnResult> result;
    QString failure;
    try {
        result = co_await retryProvisioning(container);
    } catch (...) {
        failure = failureWords(std::current_exception(), QStringLiteral("your account's sources"));
    }
    if (!self)
        co_return;
    if (failure.isEmpty() && result && result->warnings.isEmpty() && self->m_onRecovered)
        self->m_onRecovered();
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showSnackBar(self, QStringLiteral("Retry failed: ") + failure);
    self->setBusy(false);
}

// --- Update on offer --------------------------------------------------------------------------------

UpdateAvailableBanner::UpdateAvailableBanner(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = card("hubUpdateCard", this);
    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(space4, space3, space2, space3);
    row->setSpacing(space3);
    row->addWidget(new LineIconLabel(LineGlyph::update, iconSize, toneColour(HubTone::info), m_card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space1);
    m_title = plainLabel({}, m_card);
    m_title->setWordWrap(true);
    setTextRole(m_title, TextRole::Strong);
    m_progress = new QProgressBar(m_card);
    m_progress->setObjectName(QStringLiteral("hubUpdateProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(thinBar);
    m_detail = plainLabel({}, m_card);
    m_detail->setObjectName(QStringLiteral("hubCardDetail"));
    m_detail->setWordWrap(true);
    m_failure = plainLabel({}, m_card);
    m_failure->setObjectName(QStringLiteral("hubCardFailure"));
    m_failure->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_progress);
    texts->addWidget(m_detail);
    texts->addWidget(m_failure);
    row->addLayout(texts, 1);
    m_action = new QPushButton(m_card);
    m_action->setObjectName(QStringLiteral("hubCardAction"));
    m_action->setFlat(true);
    m_dismiss = new IconButton(LineGlyph::close, QStringLiteral("Dismiss"), m_card);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    outer->addWidget(m_card);

    connect(m_action, &QPushButton::clicked, this, [this] {
        // Saved where no file manager could show it: the path is what the user needs.
        if (const std::optional<QString> saved = m_watch.value(updaterProvider).savedPath) {
            QGuiApplication::clipboard()->setText(*saved);
            showSnackBar(this, QStringLiteral("Path copied"));
            return;
        }
        m_watch.runQuietly(m_watch.notifier(updaterProvider)->downloadAndInstall());
    });
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_watch.notifier(updaterProvider)->dismiss(); });

    m_watch(updaterProvider, [this](const UpdateState &state) {
        const bool shown = state.available || state.error;
        setVisible(shown);
        if (!shown)
            return;
        if (state.available) {
            m_title->setText(QStringLiteral("Update available — ") + state.available->versionName
                             + QStringLiteral(" (build ") + QString::number(state.available->buildNumber) + u')');
        } else {
            m_title->setText(state.savedPath ? QStringLiteral("Update downloaded") : QStringLiteral("Update failed"));
        }
        const bool downloading = state.progress.has_value();
        const bool notes = state.available && state.available->notes && !state.available->notes->isEmpty();
        m_progress->setVisible(downloading);
        m_action->setVisible(!downloading);
        m_failure->clear();
        if (downloading) {
            const double progress = std::clamp(*state.progress, 0.0, 1.0);
            m_progress->setValue(static_cast<int>(std::lround(progress * 1000)));
            m_detail->setText(QStringLiteral("Downloading… ") + QString::number(std::lround(progress * 100)) + u'%');
        } else if (notes) {
            m_detail->setText(*state.available->notes);
            // The notes take the detail's place; a failed download must still say why.
            m_failure->setText(state.error.value_or(QString()));
        } else {
            m_detail->setText(state.error.value_or(QString()));
        }
        m_detail->setVisible(!m_detail->text().isEmpty());
        m_failure->setVisible(!m_failure->text().isEmpty());
        m_action->setText(state.savedPath ? QStringLiteral("Copy path")
                          : state.available ? QStringLiteral("Update")
                                            : QStringLiteral("Retry"));
    });
}

bool UpdateAvailableBanner::isShowingCard() const
{
    return !isHidden();
}

QString UpdateAvailableBanner::title() const
{
    return isShowingCard() ? m_title->text() : QString();
}

QString UpdateAvailableBanner::detail() const
{
    return isShowingCard() && !m_detail->isHidden() ? m_detail->text() : QString();
}

QString UpdateAvailableBanner::failure() const
{
    return isShowingCard() && !m_failure->isHidden() ? m_failure->text() : QString();
}

// --- Live-TV expiry ---------------------------------------------------------------------------------

LiveTvExpiryChip::LiveTvExpiryChip(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_chip = card("hubExpiryChip", this);
    m_chip->setFixedHeight(chipHeight);
    auto *row = new QHBoxLayout(m_chip);
    row->setContentsMargins(space3, 0, space4, 0);
    row->setSpacing(space2);
    m_icon = new LineIconLabel(LineGlyph::verified, iconSmall, toneColour(HubTone::neutral), m_chip);
    m_text = plainLabel({}, m_chip);
    row->addWidget(m_icon);
    row->addWidget(m_text);
    outer->addWidget(m_chip);
    outer->addStretch();
    hide();
    // Keeps the last answer while a refresh asks the panel again.
    m_watch(xtreamExpiryProvider, [this](const AsyncValue<std::optional<QDateTime>> &expiry) {
        if (expiry.hasValue())
            present(*expiry.valueOrNull());
        else if (expiry.hasError())
            present(std::nullopt);
    });
}

void LiveTvExpiryChip::present(const std::optional<QDateTime> &expiry)
{
    setVisible(expiry.has_value());
    if (!expiry)
        return;
    const QDateTime now = m_watch.value(clockProvider)->now();
    const ExpiryChipText chip = expiryChipText(now, *expiry);
    m_form = chip.form;
    m_text->setText(chip.text);
    setStyleProperty(m_chip, "form", QLatin1String(formName(chip.form)));
    restyle(m_text);
    const HubTone tone = chip.form == ExpiryForm::expired    ? HubTone::error
                         : chip.form == ExpiryForm::expiresIn ? HubTone::warning
                                                              : HubTone::neutral;
    const LineGlyph glyph = chip.form == ExpiryForm::expired    ? LineGlyph::warning
                            : chip.form == ExpiryForm::expiresIn ? LineGlyph::timer
                                                                 : LineGlyph::verified;
    m_icon->setGlyph(glyph, toneColour(tone));
}

bool LiveTvExpiryChip::isShowingChip() const
{
    return !isHidden();
}

QString LiveTvExpiryChip::text() const
{
    return isShowingChip() ? m_text->text() : QString();
}

}  // namespace velmora
