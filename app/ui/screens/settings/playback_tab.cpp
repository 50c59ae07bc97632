/*
 * Builds the rows of the playback settings and keeps them in step with two providers. The add
 * methods create the widgets; a change by the user goes from a widget's signal to a setter of the
 * matching notifier, for the preferences by way of save() or editLanguage(). What the providers
 * report arrives through two watches, and showPrefs() and showTheme() write it into the widgets.
 * That writing must not start another save, so the handlers use signals of user action, and the
 * sliders are blocked meanwhile. The small coroutines share ownership of the notifiers while a
 * change runs.
 */
#include "ui/screens/settings/playback_tab.h"

#include "data/settings/subtitle_prefs_notifier.h"
#include "platform/net/redact.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/settings/settings_dialogs.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

using namespace tokens;

namespace {

// Diameter of the painted circle with its ring; the widget is larger by the room for the focus
// ring on both sides.
constexpr int kSwatch = 22;
constexpr int kSliderWidth = 240;

// A round colour choice; the chosen one has a ring in the accent colour, the others in the outline colour.
class SubtitleColorSwatch : public QAbstractButton
{
public:
    // The colour comes as 0xAARRGGBB in 64 bits, because a value such as 0xFFFF0000 is 4294901760
    // and does not fit a signed 32-bit integer. The cast to quint32 keeps all four bytes, alpha
    // included.
    SubtitleColorSwatch(qint64 argb, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(QColor::fromRgba(QRgb(quint32(argb))))
    {
        setObjectName(QStringLiteral("colorSwatch"));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(kSwatch + 2 * focusRingWidth, kSwatch + 2 * focusRingWidth);
        // The button has no text, so assistive tools get the hex colour, such as #ff0000; HexRgb
        // leaves the alpha out.
        setAccessibleName(m_color.name(QColor::HexRgb));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = windowThemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        const qreal ring = chosen ? 2.0 : 1.0;
        p.setPen(QPen(chosen ? theme.accent : theme.scheme.outline, ring));
        p.setBrush(m_color);
        // A pen is centred on its path, so half its width is added to the inset. The ring of 2 is
        // inset by 1 beyond the focus room and the ring of 1 by 0.5, and both circles end up 22
        // wide outside: choosing a colour does not change its size.
        const qreal inset = focusRingWidth + ring / 2;
        p.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        if (hasFocus()) {
            p.setPen(QPen(theme.scheme.onSurface, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // Half a pixel inwards, the one-pixel dotted line lies fully inside the widget and is
            // not clipped.
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    QColor m_color;
};

// Takes the shared pointer by value: the coroutine's frame then keeps the controller alive until
// set() has finished, even if the caller has long returned.
QCoro::Task<> setTheme(std::shared_ptr<ThemeModeController> controller, ThemeMode mode)
{
    co_await controller->set(mode);
}

// Both arguments are copied into the coroutine's frame. save() passes on a reference to a function
// that is usually a temporary of the signal handler, and the setter may still be suspended when
// that temporary is gone.
QCoro::Task<> changePrefs(std::shared_ptr<SubtitlePrefsNotifier> notifier,
                          std::function<QCoro::Task<>(SubtitlePrefsNotifier &)> change)
{
    co_await change(*notifier);
}

// Asks for a language, then stores the answer. The tab may be destroyed while the question is
// open; after the await the code uses the notifier, which it co-owns, and no longer the tab.
QCoro::Task<> askAndStore(QPointer<PlaybackTab> self, LanguageKind kind, QString current,
                          std::shared_ptr<SubtitlePrefsNotifier> notifier)
{
    const std::optional<QString> tag = co_await askLanguage(self, kind, current);
    // No value means that nothing was chosen, and the stored language stays. An empty string is a
    // value and is stored like any other tag.
    if (!tag)
        co_return;
    if (kind == LanguageKind::Audio)
        co_await notifier->setAudioLang(*tag);
    else
        co_await notifier->setSubtitleLang(*tag);
}


}  // namespace

PlaybackTab::PlaybackTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("playbackTab"));
    auto *list = new SettingsList(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    addAppearance(list);
    addSubtitleStyle(list);
    addLanguagesAndSpeed(list);
    addSwitchesAndLinks(list);
    // Must follow the add methods, since showPrefs() and showTheme() use the widget pointers that
    // those set. The rows thus have content before the first report from a provider.
    showPrefs(m_prefs);
    showTheme(ThemeMode::System);
    // While the preferences load or fail, the defaults show.
    m_watch(subtitlePrefsProvider, [this](const AsyncValue<SubtitlePrefs> &prefs) {
        showPrefs(prefs.valueOr(SubtitlePrefs{}));
    });
    m_watch(themeModeProvider, [this](const AsyncValue<ThemeMode> &mode) { showTheme(mode.valueOr(ThemeMode::System)); });
}

void PlaybackTab::addAppearance(SettingsList *list)
{
    list->addHeading(QStringLiteral("Appearance"));
    m_themeTile = list->addTile(QStringLiteral("Theme"));
    m_themeTile->setObjectName(QStringLiteral("themeTile"));
    auto *segments = new QWidget;
    segments->setObjectName(QStringLiteral("themeSegments"));
    auto *row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_themes = new QButtonGroup(this);
    m_themes->setExclusive(true);
    // The glyphs lie outside Latin-1 and are read as UTF-8 below; the names are plain ASCII and
    // serve as tooltip and accessible name, as a glyph alone says little.
    const std::tuple<ThemeMode, const char *, const char *> modes[] = {
        {ThemeMode::System, "◐", "System"}, {ThemeMode::Light, "☀", "Light"}, {ThemeMode::Dark, "☾", "Dark"}};
    for (const auto &[mode, glyph, name] : modes) {
        auto *segment = new QToolButton(segments);
        segment->setObjectName(QStringLiteral("themeSegment"));
        segment->setText(QString::fromUtf8(glyph));
        segment->setToolTip(QString::fromLatin1(name));
        segment->setAccessibleName(QString::fromLatin1(name));
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        row->addWidget(segment);
        // The mode's own number is the button's id. A click turns the id back into a mode, and
        // showTheme() finds the button by the same number, so no separate table is needed.
        m_themes->addButton(segment, int(mode));
    }
    // idClicked comes from clicks and not from setChecked(), so showTheme() can select a segment
    // without storing the theme again. The clicked segment is checked at once, while the tile's
    // subtitle waits for the provider.
    connect(m_themes, &QButtonGroup::idClicked, this, [this](int id) {
        m_watch.run(setTheme(m_watch.notifier(themeModeProvider), ThemeMode(id)),
                    [this](const QString &why) { showSnackBar(this, QStringLiteral("Theme failed: ") + redact(why)); });
    });
    m_themeTile->setTrailing(segments);
    list->addDivider();
}

// Adds a row with a slider and a value label. The slider counts whole steps from 0 to steps, so
// steps = 10 gives 11 positions; the caller converts a position to the real value. The label is
// handed back through the reference, its text left empty for showPrefs() to fill.
QSlider *PlaybackTab::addSlider(SettingsList *list, const QString &title, int steps, QLabel *&label)
{
    SettingsTile *tile = list->addTile(title);
    auto *control = new QWidget;
    auto *row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space3);
    auto *slider = new QSlider(Qt::Horizontal, control);
    slider->setObjectName(QStringLiteral("settingsSlider"));
    slider->setRange(0, steps);
    // The default page step of 10 would skip many positions at one click on the groove or one
    // press of Page Up.
    slider->setPageStep(1);
    slider->setFixedWidth(kSliderWidth);
    slider->setAccessibleName(title);
    label = plainLabel({}, control);
    label->setObjectName(QStringLiteral("settingsSliderValue"));
    // Room kept for the value, so that the slider does not shift when a short text changes its
    // length.
    label->setMinimumWidth(space8 + space4);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(slider);
    row->addWidget(label);
    tile->setTrailing(control);
    return slider;
}

void PlaybackTab::addSubtitleStyle(SettingsList *list)
{
    m_fontSlider = addSlider(list, QStringLiteral("Subtitle font size"), settings_text::kFontSteps, m_fontLabel);
    // valueChanged also fires during a drag, so each step passed is saved. The size is captured by
    // value because the setter may run after this handler has returned.
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int position) {
        const double size = settings_text::fontSizeAt(position);
        save([size](SubtitlePrefsNotifier &n) { return n.setFontSize(size); });
    });
    m_opacitySlider =
        addSlider(list, QStringLiteral("Subtitle background opacity"), settings_text::kOpacitySteps, m_opacityLabel);
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this](int position) {
        const double opacity = settings_text::opacityAt(position);
        save([opacity](SubtitlePrefsNotifier &n) { return n.setBgOpacity(opacity); });
    });
    SettingsTile *colours = list->addTile(QStringLiteral("Subtitle text color"));
    auto *swatches = new QWidget;
    auto *row = new QHBoxLayout(swatches);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space2);
    // Exclusive: a click on the chosen colour keeps it chosen.
    auto *group = new QButtonGroup(swatches);
    for (const qint64 argb : settings_text::kTextColors) {
        auto *swatch = new SubtitleColorSwatch(argb, swatches);
        group->addButton(swatch);
        // Connected to clicked and not to toggled: toggled would also fire when showPrefs() checks
        // a swatch, and the stored colour would be saved again.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, argb] { save([argb](SubtitlePrefsNotifier &n) { return n.setTextColor(argb); }); });
        row->addWidget(swatch);
        // Appended in the order of kTextColors; showPrefs() pairs swatch and colour by index.
        m_swatches.append(swatch);
    }
    colours->setTrailing(swatches);
}

void PlaybackTab::addLanguagesAndSpeed(SettingsList *list)
{
    m_audioTile = list->addTile(QStringLiteral("Preferred audio language"));
    m_audioTile->setObjectName(QStringLiteral("audioLanguage"));
    m_audioTile->setPressable(true);
    connect(m_audioTile, &SettingsTile::pressed, this, [this] { editLanguage(LanguageKind::Audio); });
    m_subtitleTile = list->addTile(QStringLiteral("Preferred subtitle language"));
    m_subtitleTile->setObjectName(QStringLiteral("subtitleLanguage"));
    m_subtitleTile->setPressable(true);
    connect(m_subtitleTile, &SettingsTile::pressed, this, [this] { editLanguage(LanguageKind::Subtitle); });
    m_speedTile = list->addTile(QStringLiteral("Default playback speed"));
    m_speedTile->setObjectName(QStringLiteral("playbackSpeed"));
    m_speed = new QComboBox;
    m_speed->setObjectName(QStringLiteral("speedChoice"));
    m_speed->setAccessibleName(QStringLiteral("Default playback speed"));
    // The speed itself travels as item data, so the handler and the lookup in showPrefs() do not
    // depend on the label's wording.
    for (const settings_text::SpeedChoice &choice : settings_text::speedChoices())
        m_speed->addItem(choice.label, choice.value);
    // activated is sent for a choice by the user, not for setCurrentIndex(), so showing a stored
    // speed does not save it.
    connect(m_speed, &QComboBox::activated, this, [this](int index) {
        const double speed = m_speed->itemData(index).toDouble();
        save([speed](SubtitlePrefsNotifier &n) { return n.setPlaybackSpeed(speed); });
    });
    m_speedTile->setTrailing(m_speed);
}

// Builds the row and returns the switch unconnected; the caller attaches the setter. The title
// doubles as the switch's accessible name, since the switch has no label of its own.
ToggleSwitch *PlaybackTab::addSwitch(SettingsList *list, const QString &glyph, const QString &title,
                                     const QString &subtitle)
{
    SettingsTile *tile = list->addTile(title, subtitle);
    QLabel *icon = plainLabel(glyph);
    icon->setObjectName(QStringLiteral("settingsTileIcon"));
    icon->setAlignment(Qt::AlignCenter);
    tile->setLeading(icon);
    auto *toggle = new ToggleSwitch;
    toggle->setAccessibleName(title);
    tile->setTrailing(toggle);
    return toggle;
}

void PlaybackTab::addSwitchesAndLinks(SettingsList *list)
{
    m_skipIntro = addSwitch(list, QStringLiteral("»"), QStringLiteral("Auto-skip intro"),
                            QStringLiteral("Jump past chapters labelled \"intro\" or \"opening\"."));
    // clicked carries the state after the click, so it can be stored as it is. It stays silent
    // when showPrefs() calls setChecked().
    connect(m_skipIntro, &QAbstractButton::clicked, this,
            [this](bool on) { save([on](SubtitlePrefsNotifier &n) { return n.setAutoSkipIntro(on); }); });
    m_nextEpisode = addSwitch(list, QStringLiteral("▶"), QStringLiteral("Auto-play next episode"),
                              QStringLiteral("When credits start, advance to the next episode."));
    // This switch is stored under another name than its title suggests: the preference is
    // autoSkipCredits, here and in showPrefs().
    connect(m_nextEpisode, &QAbstractButton::clicked, this,
            [this](bool on) { save([on](SubtitlePrefsNotifier &n) { return n.setAutoSkipCredits(on); }); });
    m_downloadNext = addSwitch(list, QStringLiteral("⬇"), QStringLiteral("Auto-download next 3 episodes"),
                               QStringLiteral("Pre-fetch upcoming episodes for offline playback."));
    connect(m_downloadNext, &QAbstractButton::clicked, this,
            [this](bool on) { save([on](SubtitlePrefsNotifier &n) { return n.setAutoDownloadNext(on); }); });
    list->addDivider();
    SettingsTile *overrides = list->addTile(QStringLiteral("Per-channel overrides"),
                                            QStringLiteral("Review or clear remembered audio/subtitle picks per channel."));
    overrides->setObjectName(QStringLiteral("channelOverridesTile"));
    pushOnPress(overrides, routes::channelOverrides);
    list->addDivider();
    SettingsTile *exports = list->addTile(QStringLiteral("Export library"),
                                          QStringLiteral("Save favorites, continue-watching, and history as CSV or JSON."));
    exports->setObjectName(QStringLiteral("exportTile"));
    pushOnPress(exports, routes::exportData);
}

void PlaybackTab::showPrefs(const SubtitlePrefs &prefs)
{
    // Kept for editLanguage(), which needs the current tag when a tile is pressed later.
    m_prefs = prefs;
    {
        // A value shown from the store is no change of the user's: it must not be saved back.
        const QSignalBlocker font(m_fontSlider);
        const QSignalBlocker opacity(m_opacitySlider);
        // Unlike the signals used by the other rows, valueChanged also fires for a value set by
        // code. The blockers last until the closing brace, after which moves by the user are heard
        // again.
        m_fontSlider->setValue(settings_text::fontSizePosition(prefs.fontSize));
        m_opacitySlider->setValue(settings_text::opacityPosition(prefs.bgOpacity));
    }
    // The labels take the stored number, not the slider's position, which can stand for whole
    // steps only.
    m_fontLabel->setText(settings_text::fontSizeLabel(prefs.fontSize));
    m_opacityLabel->setText(settings_text::opacityLabel(prefs.bgOpacity));
    // Checking the matching swatch unchecks the previous one through the exclusive group.
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setChecked(settings_text::kTextColors[i] == prefs.textColor);
    m_audioTile->setSubtitle(settings_text::audioLangSubtitle(prefs.audioLang));
    m_subtitleTile->setSubtitle(settings_text::subtitleLangSubtitle(prefs.subtitleLang));
    m_speedTile->setSubtitle(settings_text::speedSubtitle(prefs.playbackSpeed));
    // A stored speed may be missing from the choices. findData() then returns -1, index -1 selects
    // nothing, and the box shows this placeholder in place of an item.
    m_speed->setPlaceholderText(settings_text::speedSubtitle(prefs.playbackSpeed));
    m_speed->setCurrentIndex(m_speed->findData(prefs.playbackSpeed));
    m_skipIntro->setChecked(prefs.autoSkipIntro);
    m_nextEpisode->setChecked(prefs.autoSkipCredits);
    m_downloadNext->setChecked(prefs.autoDownloadNext);
}

void PlaybackTab::showTheme(ThemeMode mode)
{
    m_themeTile->setSubtitle(settings_text::themeSubtitle(mode));
    // button() returns null for an id that no segment has; the selection then stays as it was.
    if (QAbstractButton *segment = m_themes->button(int(mode)))
        segment->setChecked(true);
}

// Starts the question with the tag last shown, which is the default while the preferences are not
// loaded. The notifier is fetched now, so the coroutine need not come back to the tab for it.
void PlaybackTab::editLanguage(LanguageKind kind)
{
    const QString current = kind == LanguageKind::Audio ? m_prefs.audioLang : m_prefs.subtitleLang;
    m_watch.run(askAndStore(this, kind, current, m_watch.notifier(subtitlePrefsProvider)),
                [this](const QString &why) { showSnackBar(this, QStringLiteral("Save failed: ") + redact(why)); });
}

// The common way for sliders, swatches, speed and switches to store a value. It does not touch the
// widgets on success: they are updated when the provider reports. The reason for a failure is
// redacted before it is shown.
void PlaybackTab::save(const std::function<QCoro::Task<>(SubtitlePrefsNotifier &)> &change)
{
    m_watch.run(changePrefs(m_watch.notifier(subtitlePrefsProvider), change),
                [this](const QString &why) { showSnackBar(this, QStringLiteral("Save failed: ") + redact(why)); });
}

}  // namespace velmora
