#include "ui/screens/sources/add_provider_screen.h"

#include "data/live/panel_clocks_notifier.h"
#include "data/live/playlist_check.h"
#include "data/live/xtream_api.h"
#include "data/live/xtream_reply.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/net/http_exception.h"
#include "platform/services.h"
#include "ui/router/router.h"
#include "ui/screens/sources/emby_connect.h"
#include "ui/screens/sources/plex_server_picker.h"
#include "ui/screens/sources/source_forms.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/form_state.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace add_form {

const QString kXtream = QStringLiteral("xtream");
const QString kM3u = QStringLiteral("m3u");
const QString kEmby = QStringLiteral("emby");
const QString kJellyfin = QStringLiteral("jellyfin");
const QString kPlex = QStringLiteral("plex");

const QString kName = QStringLiteral("Display name");
const QString kServer = QStringLiteral("Server URL");
const QString kUser = QStringLiteral("Username");
const QString kPassword = QStringLiteral("Password");
const QString kConnections = QStringLiteral("Connections");
const QString kM3uUrl = QStringLiteral("M3U URL");


const QString kLanHint = QStringLiteral("http://192.168.1.20:8096");

QString plexName()
{
    return PlexClient::services().accountServiceName;
}

QString fieldKey(const QString &tab, const QString &label)
{
    return tab + QLatin1Char('/') + label;
}

QCoro::Task<> addAll(std::shared_ptr<ProvidersNotifier> notifier, IptvProvider record)
{
    co_await notifier->add(std::move(record));
}

}  // namespace add_form

using namespace add_form;

AddProviderScreen::AddProviderScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("addProviderScreen"));
    auto *bar = new PageBar(QStringLiteral("Add provider"), this);
    m_tabs->setObjectName(QStringLiteral("addProviderTabs"));
    m_tabs->setProperty("pageTabs", true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDocumentMode(true);

    addTab(kXtream, QStringLiteral("Xtream"),
           {{kName, QStringLiteral("My provider"), {}},
            {kServer, {}, QStringLiteral("http://example.com:8080 (no trailing slash)")},
            {kUser, {}, {}},
            {kPassword, {}, {}, true},
            {kConnections, QStringLiteral("5"), QStringLiteral("5")}},
           QStringLiteral("Test & Save"));
    addTab(kM3u, QStringLiteral("M3U"),
           {{kName, QStringLiteral("My playlist"), {}},
            {kM3uUrl, {}, QStringLiteral("http://example.com/get.php?...&type=m3u_plus")}},
           QStringLiteral("Save"));
    addTab(kEmby, QStringLiteral("Emby"),
           {{kName, QStringLiteral("Emby"), {}}, {kServer, {}, kLanHint}, {kUser, {}, {}}, {kPassword, {}, {}, true}},
           QStringLiteral("Sign in & Save"), {}, embyConnectCard());
    addTab(kJellyfin, QStringLiteral("Jellyfin"),
           {{kName, QStringLiteral("Jellyfin"), {}},
            {kServer, QStringLiteral("http://"), kLanHint},
            {kUser, {}, {}},
            {kPassword, {}, {}, true}},
           QStringLiteral("Sign in & Save"));
    addTab(kPlex, QStringLiteral("Plex"),
           {{kName, QStringLiteral("Plex"), {}},
            {plexName() + QStringLiteral(" email or username"), {}, {}},
            {plexName() + QStringLiteral(" password"), {}, {}, true}},
           QStringLiteral("Sign in & pick server"),
           QStringLiteral("Velmorane signs in to %1, then lists your servers so you can pick one.").arg(plexName()));

    // Each tab keeps its own error, so a failure of one form is never read as the next form's; every
    // button waits while any of them runs.
    QList<QWidget *> buttons;
    for (QPushButton *button : std::as_const(m_saveButtons))
        buttons.append(button);
    if (m_connect)
        buttons.append(m_connect);
    for (auto line = m_errorLines.cbegin(); line != m_errorLines.cend(); ++line)
        m_forms.insert(line.key(), new FormState(line.value(), buttons, this));
    // The address is new: a playlist missing there was never there.
    if (FormState *playlist = m_forms.value(kM3u))
        playlist->setFailureWords(
            [](const std::exception_ptr &error) { return newAddressFailureWords(error, QStringLiteral("playlist")); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space4, space4, space4, space4);
    column->setSpacing(space3);
    column->addWidget(bar);
    column->addWidget(m_tabs, 1);
    // The playlist check is for the form the user is on: another tab leaves it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { m_playlistCheck.cancel(); });
}

AddProviderScreen::~AddProviderScreen()
{
    // The tab widget goes after this class's members, and may report a last tab change on its way.
    m_tabs->disconnect(this);
    m_playlistCheck.cancel();
}

void AddProviderScreen::dispose()
{
    m_playlistCheck.cancel();
}

void AddProviderScreen::setCovered(bool covered)
{
    if (covered)
        m_playlistCheck.cancel();
}

void AddProviderScreen::addTab(const QString &key, const QString &title, const QList<FieldSpec> &fields,
                               const QString &button, const QString &note, QWidget *header)
{
    auto *page = new QWidget;
    page->setObjectName(key + QStringLiteral("Form"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(space2, space4, space2, space2);
    layout->setSpacing(space2);
    if (header) {
        header->setParent(page);
        layout->addWidget(header);
    }
    QLineEdit *last = nullptr;
    for (const FieldSpec &spec : fields) {
        auto *label = plainLabel(spec.label, page);
        setTextRole(label, TextRole::Secondary);
        auto *edit = new QLineEdit(spec.start, page);
        edit->setObjectName(QStringLiteral("addProviderField"));
        edit->setAccessibleName(spec.label);
        edit->setPlaceholderText(spec.hint);
        if (spec.obscured)
            edit->setEchoMode(QLineEdit::Password);
        if (spec.label == kConnections)
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        // An error speaks of what was typed before: a change makes it old.
        connect(edit, &QLineEdit::textEdited, this, [this, key] {
            if (FormState *tabForm = form(key); tabForm && !tabForm->isBusy())
                tabForm->clearError();
        });
        layout->addWidget(label);
        layout->addWidget(edit);
        m_fields.insert(fieldKey(key, spec.label), edit);
        last = edit;
    }
    // Return in the last field saves, as in the sign-in forms.
    if (last)
        connect(last, &QLineEdit::returnPressed, this, [this, key] { this->save(key); });
    if (!note.isEmpty()) {
        QLabel *noteLine = plainLabel(note, page);
        noteLine->setObjectName(QStringLiteral("addProviderNote"));
        noteLine->setWordWrap(true);
        setTextRole(noteLine, TextRole::Secondary);
        layout->addWidget(noteLine);
    }
    QLabel *error = FormState::makeErrorLine(page);
    layout->addWidget(error);
    m_errorLines.insert(key, error);
    // A lone "&" would be read as a shortcut mark.
    auto *save = new BusyButton(QString(button).replace(QLatin1Char('&'), QLatin1String("&&")), page);
    save->setObjectName(QStringLiteral("addProviderSave"));
    save->setProperty("variant", QStringLiteral("filled"));
    connect(save, &QPushButton::clicked, this, [this, key] { this->save(key); });
    layout->addSpacing(space2);
    layout->addWidget(save);
    layout->addStretch();
    m_saveButtons.insert(key, save);

    page->setMaximumWidth(columnWide);
    auto *centring = new QWidget;
    auto *centre = new QHBoxLayout(centring);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(page, 1);
    centre->addStretch(0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("addProviderScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centring);
    m_tabs->addTab(scroll, title);
}

QWidget *AddProviderScreen::embyConnectCard()
{
    // A build without the Emby Connect service has nothing to sign in with.
    if (!EmbyJellyfinClient::connectOffered())
        return nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space3);
    auto *card = new QWidget(box);
    card->setObjectName(QStringLiteral("embyConnectCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(space4, space3, space4, space3);
    inner->setSpacing(space2);
    QLabel *heading = plainLabel(QStringLiteral("⚡ Emby Connect"), card);
    setTextRole(heading, TextRole::Heading);
    QLabel *blurb = plainLabel(
        QStringLiteral("One sign-in adds every Emby server linked to your Emby account. Recommended."), card);
    blurb->setWordWrap(true);
    setTextRole(blurb, TextRole::Secondary);
    m_connect = new BusyButton(QStringLiteral("Sign in with Emby Connect"), card);
    m_connect->setObjectName(QStringLiteral("embyConnectButton"));
    m_connect->setProperty("variant", QStringLiteral("filled"));
    connect(m_connect, &QPushButton::clicked, this, &AddProviderScreen::startEmbyConnect);
    inner->addWidget(heading);
    inner->addWidget(blurb);
    inner->addWidget(m_connect, 0, Qt::AlignLeft);
    column->addWidget(card);
    auto *separator = new QHBoxLayout;
    auto line = [box] {
        auto *rule = new QFrame(box);
        rule->setObjectName(QStringLiteral("addProviderRule"));
        rule->setFrameShape(QFrame::HLine);
        return rule;
    };
    QLabel *words = plainLabel(QStringLiteral("or sign in directly"), box);
    words->setObjectName(QStringLiteral("addProviderNote"));
    separator->addWidget(line(), 1);
    separator->addWidget(words);
    separator->addWidget(line(), 1);
    column->addLayout(separator);
    return box;
}

bool AddProviderScreen::isBusy() const
{
    return std::any_of(m_forms.cbegin(), m_forms.cend(), [](const FormState *f) { return f->isBusy(); });
}

void AddProviderScreen::startEmbyConnect()
{
    if (isBusy())
        return;
    m_watch.runQuietly(embyConnect(this));  // the form shows the failure
}

QCoro::Task<> AddProviderScreen::embyConnect(QPointer<AddProviderScreen> self)
{
    std::optional<EmbyConnectCredentials> credentials = co_await EmbyConnectDialog::ask(self);
    if (!credentials || !self || self->isBusy())
        co_return;
    auto summary = std::make_shared<QString>();
    auto run = [](std::shared_ptr<ProvidersNotifier> sources, std::shared_ptr<Clock> clock,
                  EmbyConnectCredentials typed, std::shared_ptr<QString> out) -> QCoro::Task<> {
        *out = co_await runEmbyConnect(std::move(sources), std::move(clock), std::move(typed));
    };
    auto sources = self->m_watch.notifier(providersProvider);
    auto clock = self->m_watch.value(clockProvider);
    self->form(kEmby)->run(run(std::move(sources), std::move(clock), std::move(*credentials), summary), [self, summary] {
        if (!self)
            return;
        showSnackBar(self, *summary);
        if (Router *router = Router::of(self))
            router->pop();
    });
}

FormState *AddProviderScreen::form(const QString &tab) const
{
    return m_forms.value(tab);
}

QLineEdit *AddProviderScreen::field(const QString &tab, const QString &label) const
{
    return m_fields.value(fieldKey(tab, label));
}

QPushButton *AddProviderScreen::saveButton(const QString &tab) const
{
    return m_saveButtons.value(tab);
}

QString AddProviderScreen::text(const QString &tab, const QString &label) const
{
    QLineEdit *edit = field(tab, label);
    return edit ? edit->text() : QString();
}

void AddProviderScreen::save(const QString &tab)
{
    if (isBusy())
        return;
    // A dismissed server picker ends the save quietly, with the page left open.
    auto added = std::make_shared<bool>(true);
    QCoro::Task<> work = tab == kXtream ? saveXtream()
                         : tab == kM3u  ? saveM3u(added)
                         : tab == kPlex ? savePlex(added)
                                        : saveMediaServer(tab);
    form(tab)->run(std::move(work), [this, added] {
        if (!*added)
            return;
        if (Router *router = Router::of(this))
            router->pop();
    });
}

QCoro::Task<> AddProviderScreen::saveXtream()
{
    XtreamForm typed{text(kXtream, kName), text(kXtream, kServer), text(kXtream, kUser), text(kXtream, kPassword),
                     text(kXtream, kConnections)};
    auto notifier = m_watch.notifier(providersProvider);
    auto clocks = m_watch.notifier(panelClocksProvider);
    auto clock = m_watch.value(clockProvider);
    typed.server = withDefaultScheme(typed.server);
    const QString server = typed.server;
    const XtreamApi api(XtreamCredentials(server, typed.username.trimmed(), typed.password));
    QJsonObject reply;
    try {
        reply = co_await api.accountInfo();
    } catch (const xtream::MalformedReply &) {
        throw Exception(notAnXtreamPanelMessage(server));
    }
    checkXtreamAccount(reply);
    IptvProvider record = xtreamRecord(typed, clock->nowMs());
    const QString id = record.id;
    co_await addAll(notifier, std::move(record));
    co_await clocks->learn(id, reply);
}

QCoro::Task<> AddProviderScreen::saveM3u(std::shared_ptr<bool> added)
{
    const QString url = withDefaultScheme(text(kM3u, kM3uUrl));
    const QString name = text(kM3u, kName);
    auto notifier = m_watch.notifier(providersProvider);
    auto clock = m_watch.value(clockProvider);
    if (!startsWithHttp(url))
        throw Exception(QStringLiteral("Enter a valid http(s) URL"));
    // Checked now as the Xtream form tests its panel: a web page or an empty list is no playlist, and a
    // source that can never show a channel is not added. Only for as long as the user stays with the form.
    m_playlistCheck = CancelToken();
    const CancelToken left = m_playlistCheck;
    bool found = false;
    try {
        found = co_await playlistHasEntries(url, left);
    } catch (const HttpException &) {
        if (!left.isCancelled())
            throw;
    }
    if (left.isCancelled()) {
        *added = false;
        co_return;
    }
    if (!found)
        throw Exception(kNoChannelsAtAddress);
    IptvProvider record = m3uRecord(name, url, clock->nowMs());
    co_await addAll(notifier, std::move(record));
}

QCoro::Task<> AddProviderScreen::saveMediaServer(QString tab)
{
    const ProviderKind kind = tab == kJellyfin ? ProviderKind::jellyfin : ProviderKind::emby;
    const QString server = withDefaultScheme(text(tab, kServer));
    const QString user = text(tab, kUser).trimmed();
    const QString password = text(tab, kPassword);
    const QString name = text(tab, kName);
    auto notifier = m_watch.notifier(providersProvider);
    auto clock = m_watch.value(clockProvider);
    if (!startsWithHttp(server))
        throw Exception(QStringLiteral("Enter a valid http(s) server URL"));
    const EmbyLogin login = co_await EmbyJellyfinClient::authenticate(server, user, password);
    IptvProvider record = mediaServerRecord(kind, name, server, user, login.accessToken, login.userId, clock->nowMs());
    co_await addAll(notifier, std::move(record));
}

QCoro::Task<> AddProviderScreen::savePlex(std::shared_ptr<bool> added)
{
    const QString account = text(kPlex, plexName() + QStringLiteral(" email or username")).trimmed();
    const QString password = text(kPlex, plexName() + QStringLiteral(" password"));
    const QString name = text(kPlex, kName).trimmed();
    auto notifier = m_watch.notifier(providersProvider);
    auto clock = m_watch.value(clockProvider);
    const QPointer<AddProviderScreen> self(this);
    if (account.isEmpty() || password.isEmpty())
        throw Exception(QStringLiteral("Enter your %1 credentials").arg(plexName()));
    const QString token = co_await PlexClient::signIn(account, password);
    QList<PlexServerEntry> servers = co_await PlexClient::listServers(token);
    if (servers.isEmpty())
        throw Exception(QStringLiteral("No Plex servers found on this account"));
    if (!self) {
        *added = false;
        co_return;
    }
    std::optional<PlexServerEntry> chosen;
    if (servers.size() == 1)
        chosen = servers.first();
    else
        chosen = co_await PlexServerPicker::ask(this, servers);
    if (!chosen) {
        *added = false;
        co_return;
    }
    IptvProvider record;
    record.id = QString::number(clock->nowMs());
    record.name = name.isEmpty() ? QStringLiteral("Plex – ") + chosen->name : name;
    record.kind = ProviderKind::plex;
    record.server = chosen->baseUrl;
    record.username = account;
    // A server shared by a friend takes its own token, not the account's.
    record.token = chosen->accessToken.isEmpty() ? token : chosen->accessToken;
    record.plexMachineId = chosen->machineId;
    co_await addAll(notifier, std::move(record));
}

}  // namespace velmora
