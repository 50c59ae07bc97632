#include "ui/screens/sources/manage_providers_screen.h"

#include "data/catalogue/provider_health.h"
#include "data/sources/playlist_address.h"
#include "platform/net/redact.h"
#include "ui/screens/sources/edit_provider_dialog.h"
#include "ui/screens/sources/provider_pools.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/provider_glyph.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/state_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace manage_form {


const char *stateName(HealthState state)
{
    switch (state) {
    case HealthState::ok: return "ok";
    case HealthState::error: return "error";
    case HealthState::unknown: break;
    }
    return "unknown";
}

QWidget *panel(const QString &objectName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    return box;
}

QWidget *iconLine(const QString &glyph, const QString &text, const QString &glyphName, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space2);
    QLabel *icon = plainLabel(glyph, line);
    icon->setObjectName(glyphName);
    QLabel *label = plainLabel(text, line);
    label->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return line;
}

QCoro::Task<> editSource(QPointer<ManageProvidersScreen> self, std::shared_ptr<ProvidersNotifier> notifier,
                         IptvProvider source)
{
    std::optional<IptvProvider> edited = co_await EditProviderDialog::ask(self, source);
    if (!edited)
        co_return;
    co_await notifier->updateProvider(std::move(*edited));
}

QCoro::Task<> removeSource(QPointer<ManageProvidersScreen> self, std::shared_ptr<ProvidersNotifier> notifier,
                           IptvProvider source)
{
    ConfirmOptions options;
    options.title = QStringLiteral("Remove provider?");
    options.message = QStringLiteral("Remove \"%1\"? Local content from this provider will disappear from your library.")
                          .arg(source.name);
    options.confirmLabel = QStringLiteral("Remove");
    options.destructive = true;
    const bool confirmed = co_await ConfirmDialog::ask(self, options);
    if (!confirmed)
        co_return;
    co_await notifier->remove(source.id);
}

}  // namespace manage_form

using namespace manage_form;

ManageProvidersScreen::ManageProvidersScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_health(container)
    , m_body(new QWidget)
    , m_column(new QVBoxLayout(m_body))
{
    setObjectName(QStringLiteral("manageProvidersScreen"));
    auto *bar = new PageBar(QStringLiteral("Manage providers"), this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(space2);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("manageProvidersScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_body);
    m_state = new StateView(scroll, StateView::Skeleton::List, {}, this);
    m_state->setErrorPrefix(QStringLiteral("Error: "));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space4, space4, space4, space4);
    column->setSpacing(space3);
    column->addWidget(bar);
    column->addWidget(m_state, 1);
    m_state->bind(m_watch, providersProvider, [this](const SourceList &sources) { show(sources); });
}

IptvProviderPtr ManageProvidersScreen::find(const QString &id) const
{
    for (const auto &source : m_sources)
        if (source->id == id)
            return source;
    return nullptr;
}

void ManageProvidersScreen::show(const SourceList &sources)
{
    m_sources = sources;
    m_health.clear();
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const SourceList personal = personalSources(sources);
    if (const std::optional<int> capacity = sharedLiveCapacity(sources)) {
        QWidget *notice = panel(QStringLiteral("sharedLiveNotice"), m_body);
        auto *inner = new QVBoxLayout(notice);
        inner->setContentsMargins(space3, space3, space3, space3);
        inner->addWidget(iconLine(QStringLiteral("▣"), sharedLiveNotice(*capacity), QStringLiteral("poolIcon"), notice));
        m_column->addWidget(notice);
    }
    if (personal.isEmpty()) {
        QLabel *empty = plainLabel(
            QStringLiteral("No personal providers yet. Live TV is managed automatically for this account."), m_body);
        empty->setObjectName(QStringLiteral("manageProvidersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        m_column->addStretch();
        m_column->addWidget(empty);
        m_column->addStretch();
        return;
    }
    if (QWidget *pools = poolPanel(personal))
        m_column->addWidget(pools);
    for (const auto &source : personal)
        m_column->addWidget(tile(source));
    m_column->addStretch();
}

QWidget *ManageProvidersScreen::poolPanel(const SourceList &personal)
{
    const PoolSummary summary = poolSummary(personal);
    if (summary.isEmpty())
        return nullptr;
    QWidget *box = panel(QStringLiteral("poolSummary"), m_body);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(space3, space3, space3, space3);
    inner->setSpacing(space2);
    QWidget *header = iconLine(QStringLiteral("⇄"), summary.header(), QStringLiteral("poolIcon"), box);
    header->setObjectName(QStringLiteral("poolHeader"));
    inner->addWidget(header);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(space2);
    for (const ConnectionPool &pool : summary.pools) {
        QLabel *chip = plainLabel(QStringLiteral("▣ ") + PoolSummary::chip(pool), box);
        chip->setObjectName(QStringLiteral("poolChip"));
        chips->addWidget(chip);
    }
    chips->addStretch();
    inner->addLayout(chips);
    for (const QString &warning : summary.warnings()) {
        QWidget *line = iconLine(QStringLiteral("⚠"), warning, QStringLiteral("poolWarningIcon"), box);
        line->setObjectName(QStringLiteral("poolWarning"));
        inner->addWidget(line);
    }
    return box;
}

QWidget *ManageProvidersScreen::tile(const IptvProviderPtr &source)
{
    QWidget *row = panel(QStringLiteral("providerTile"), m_body);
    row->setProperty("sourceId", source->id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(space3, space2, space2, space2);
    layout->setSpacing(space3);
    auto *icon = new LineIconLabel(providerGlyph(source->kind), iconSize,
                                   [](const QWidget *w) { return AppColors::fromScheme(windowThemeOf(w).scheme).primaryText; }, row);
    icon->setObjectName(QStringLiteral("providerKindIcon"));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(space2);
    auto *dot = new QLabel(row);
    dot->setObjectName(QStringLiteral("healthDot"));
    dot->setFixedSize(statusDot, statusDot);
    titleLine->addWidget(dot);
    QLabel *name = plainLabel(source->name, row);
    name->setObjectName(QStringLiteral("providerName"));
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(name, TextRole::Strong);
    titleLine->addWidget(name, 1);
    texts->addLayout(titleLine);
    QLabel *subtitle = plainLabel(sourceSubtitle(*source), row);
    subtitle->setObjectName(QStringLiteral("providerSubtitle"));
    subtitle->setMinimumWidth(0);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(subtitle, TextRole::Secondary);
    texts->addWidget(subtitle);
    if (playlistAddressMasked(*source)) {
        QLabel *lost = plainLabel(playlistAddressLostText(), row);
        lost->setObjectName(QStringLiteral("providerAddressLost"));
        lost->setWordWrap(true);
        setTextRole(lost, TextRole::Error);
        texts->addWidget(lost);
    }
    layout->addLayout(texts, 1);
    const QString id = source->id;
    auto *edit = new IconButton(LineGlyph::pencil, QStringLiteral("Edit"), row);
    edit->setObjectName(QStringLiteral("providerEdit"));
    connect(edit, &QToolButton::clicked, this, [this, id] { this->edit(id); });
    auto *remove = new IconButton(LineGlyph::bin, QStringLiteral("Remove"), row);
    remove->setObjectName(QStringLiteral("providerRemove"));
    connect(remove, &QToolButton::clicked, this, [this, id] { this->remove(id); });
    layout->addWidget(edit);
    layout->addWidget(remove);

    const QPointer<QLabel> shownDot(dot);
    m_health(providerHealthProvider(source), [shownDot, source](const ProviderHealth &health) {
        if (!shownDot)
            return;
        shownDot->setToolTip(healthTooltip(*source, health));
        setStyleProperty(shownDot, "health", QString::fromLatin1(stateName(health.state)));
    });
    return row;
}

void ManageProvidersScreen::edit(const QString &id)
{
    const IptvProviderPtr source = find(id);
    if (!source)
        return;
    m_watch.run(editSource(this, m_watch.notifier(providersProvider), *source),
                [this](const QString &why) { showSnackBar(this, redact(why)); });
}

void ManageProvidersScreen::remove(const QString &id)
{
    const IptvProviderPtr source = find(id);
    if (!source)
        return;
    m_watch.run(removeSource(this, m_watch.notifier(providersProvider), *source),
                [this](const QString &why) { showSnackBar(this, redact(why)); });
}

}  // namespace velmora
