#include "ui/screens/settings/ai_section.h"

#include "data/ai/ai_settings_notifier.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/toggle_switch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;
using namespace std::chrono_literals;

namespace {

// The host the key is sent to: the build's AI service, else OpenAI's own.
QString aiHost(const AiServiceConfig &config)
{
    const QString host = QUrl(config.baseUrl).host();
    return host.isEmpty() ? QStringLiteral("api.openai.com") : host;
}

QCoro::Task<> saveSettings(std::shared_ptr<AiSettingsNotifier> notifier, AiSettings settings)
{
    co_await notifier->save(std::move(settings));
}

}  // namespace

AiSection::AiSection(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_key(new QLineEdit)
    , m_save(new QPushButton(QStringLiteral("Save key")))
{
    setObjectName(QStringLiteral("aiSection"));
    auto *list = new SettingsList(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);

    auto *form = new QWidget;
    auto *inner = new QVBoxLayout(form);
    inner->setContentsMargins(space4, space3, space4, space3);
    inner->setSpacing(space3);
    QLabel *heading = plainLabel(QStringLiteral("OpenAI integration"), form);
    setTextRole(heading, TextRole::Heading);
    QLabel *about = plainLabel(
        QStringLiteral("Paste your OpenAI API key to unlock AI poster fallbacks, recommendation blurbs, semantic search, "
                       "missing-EPG synopses, and AI profile avatars. The key is stored only on this device and is sent "
                       "directly to ")
            + aiHost(m_watch.value(aiServiceConfigProvider)) + QLatin1Char('.'),
        form);
    about->setWordWrap(true);
    setTextRole(about, TextRole::Secondary);
    QLabel *label = plainLabel(QStringLiteral("OpenAI API key"), form);
    label->setObjectName(QStringLiteral("aiKeyLabel"));
    m_key->setObjectName(QStringLiteral("aiKeyField"));
    m_key->setPlaceholderText(QStringLiteral("sk-proj-…"));
    m_key->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_key->setAccessibleName(QStringLiteral("OpenAI API key"));
    label->setBuddy(m_key);
    m_reveal = m_key->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_reveal, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
    setObscured(true);
    m_save->setObjectName(QStringLiteral("aiSaveKey"));
    connect(m_save, &QPushButton::clicked, this, &AiSection::saveKey);
    inner->addWidget(heading);
    inner->addWidget(about);
    inner->addWidget(label);
    inner->addWidget(m_key);
    inner->addWidget(m_save, 0, Qt::AlignRight);
    list->add(form);
    list->addDivider();

    m_images = addSwitch(list, QStringLiteral("AI poster fallback"),
                         QStringLiteral("Generate a poster when neither the provider nor TMDB has one"),
                         [](const AiSettings &s, bool on) { return s.copyWith(std::nullopt, on); });
    m_text = addSwitch(list, QStringLiteral("AI text (blurbs, synopses)"),
                       QStringLiteral("\"Because you watched…\" hints + missing-EPG descriptions"),
                       [](const AiSettings &s, bool on) { return s.copyWith(std::nullopt, std::nullopt, on); });
    m_embeddings = addSwitch(list, QStringLiteral("AI semantic search"),
                             QStringLiteral("Embeds your library so \"cooking shows\" finds Food Network etc."),
                             [](const AiSettings &s, bool on) {
                                 return s.copyWith(std::nullopt, std::nullopt, std::nullopt, on);
                             });
    QLabel *note = plainLabel(QStringLiteral("Roughly: posters cost ~$0.04 each (cached forever), text ~$0.0001 per call "
                                             "(cached forever), embeddings ~$0.00002 per item indexed once. Typical usage "
                                             "is well under $1/month."),
                              list);
    note->setObjectName(QStringLiteral("aiCostNote"));
    note->setWordWrap(true);
    note->setContentsMargins(space4, space3, space4, space3);
    list->add(note);

    showSettings(AiSettings{});
    m_watch(aiSettingsProvider, [this](const AsyncValue<AiSettings> &value) {
        const AiSettings *saved = value.valueOrNull();
        showSettings(saved ? *saved : AiSettings{});
        if (saved && !m_filled) {
            m_key->setText(saved->apiKey);
            m_filled = true;
        }
    });
}

ToggleSwitch *AiSection::addSwitch(SettingsList *list, const QString &title, const QString &subtitle,
                                   std::function<AiSettings(const AiSettings &, bool)> change)
{
    SettingsTile *tile = list->addTile(title, subtitle);
    auto *toggle = new ToggleSwitch;
    toggle->setAccessibleName(title);
    tile->setTrailing(toggle);
    // A click is the user's; a change shown from the saved record must not save again.
    connect(toggle, &QAbstractButton::clicked, this, [this, change = std::move(change)](bool on) {
        saveRecord(change(m_saved, on));
    });
    return toggle;
}

void AiSection::showSettings(const AiSettings &saved)
{
    m_saved = saved;
    const bool enabled = saved.configured();
    const std::pair<ToggleSwitch *, bool> switches[] = {
        {m_images, saved.enableImages}, {m_text, saved.enableText}, {m_embeddings, saved.enableEmbeddings}};
    for (const auto &[toggle, on] : switches) {
        toggle->setChecked(on);
        toggle->setEnabled(enabled);
    }
}

void AiSection::setObscured(bool obscured)
{
    m_obscured = obscured;
    m_key->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    const QColor colour = AppColors::of(m_key).secondaryText;
    m_reveal->setIcon(lineIcon(obscured ? LineGlyph::eye : LineGlyph::eyeHidden, colour));
    m_reveal->setToolTip(obscured ? QStringLiteral("Show key") : QStringLiteral("Hide key"));
}

void AiSection::saveKey()
{
    saveRecord(m_saved.copyWith(m_key->text().trimmed()), QStringLiteral("API key saved"));
}

void AiSection::saveRecord(AiSettings settings, QString confirmation)
{
    QCoro::Task<> save = saveSettings(m_watch.notifier(aiSettingsProvider), std::move(settings));
    if (confirmation.isEmpty()) {
        m_watch.run(std::move(save), [this](const QString &why) { showSnackBar(this, QStringLiteral("Save failed: ") + why); });
        return;
    }
    QPointer<AiSection> self(this);
    m_watch.run(
        [](QCoro::Task<> work, QPointer<AiSection> section, QString done) -> QCoro::Task<> {
            co_await std::move(work);
            if (section)
                showSnackBar(section, done, 4s);
        }(std::move(save), self, std::move(confirmation)),
        [this](const QString &why) { showSnackBar(this, QStringLiteral("Save failed: ") + why); });
}

}  // namespace velmora
