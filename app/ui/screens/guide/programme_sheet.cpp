/*
 * Builds a scrolling sheet for one programme: header with logo and pills, progress bar,
 * description and action buttons, laid out once in the constructor from the input it keeps. After
 * that three things change it: a timer moves the progress bar, the watched favourites restyle the
 * favourite button, and the watched AI repository fills the description when the programme has
 * none. The labels and buttons also carry their plain texts as properties, which the query methods
 * read back.
 */
#include "ui/screens/guide/programme_sheet.h"

#include "ui/widgets/clock_text.h"

#include "data/ai/ai_repo.h"
#include "data/favorites/favorites_notifier.h"
#include "platform/clock.h"
#include "platform/images/image_loader.h"
#include "platform/services.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/screens/guide/guide_texts.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

namespace {

using namespace tokens;

// QProgressBar counts in integers, so the 0..1 share is scaled to this range: 0.25 becomes 250.
constexpr int kProgressSteps = 1000;

const QString kClock = QStringLiteral("\u25F7");
const QString kDot = QStringLiteral("\u25CF");
const QString kReplay = QStringLiteral("\u21BB");
const QString kNoHistory = QStringLiteral("\u2298");
const QString kEvent = QStringLiteral("\u25B8");
const QString kShield = QStringLiteral("\u25C6");
const QString kPlay = QStringLiteral("\u25B6");
const QString kDownload = QStringLiteral("\u2B07");
const QString kStar = QStringLiteral("\u2605");
const QString kStarOutline = QStringLiteral("\u2606");

// The text is stored a second time without its icon, because pillTexts() reports the "pillText"
// property and not the label's text. "highlighted" is a property so that a style sheet rule can
// select on it.
QLabel *pill(const QString &icon, const QString &text, bool highlighted, QWidget *parent)
{
    QLabel *label = plainLabel(icon + QStringLiteral("  ") + text, parent);
    label->setObjectName(QStringLiteral("programmePill"));
    label->setProperty("highlighted", highlighted);
    label->setProperty("pillText", text);
    return label;
}

}  // namespace

// The order of the steps is the order on screen. m_body has to exist before makeHeader() and
// addAction(), which both use it as parent, and the input is moved into m_input first because the
// rest reads it from there.
ProgrammeSheet::ProgrammeSheet(ProviderContainer &container, std::shared_ptr<ImageLoader> images,
                               ProgrammeSheetInput input, ProgrammeSheetActions actions, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_images(std::move(images))
    , m_input(std::move(input))
{
    setObjectName(QStringLiteral("programmeSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("programmeSheetBody"));
    scroll->setWidget(m_body);
    // QScrollArea::setWidget turns the background fill of its widget on, so the fill of the body
    // has to be switched off after that call, not before it.
    scroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(space4, 0, space4, space4);
    column->setSpacing(0);
    column->addWidget(makeHeader());

    // The bar and its timer exist just for a live programme of at least one second; otherwise
    // m_progress stays null, which is what showsProgress() reports.
    if (m_input.live && programmeProgressFor()) {
        column->addSpacing(space3);
        m_progress = new QProgressBar(m_body);
        m_progress->setObjectName(QStringLiteral("programmeProgress"));
        m_progress->setRange(0, kProgressSteps);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(progressLine);
        column->addWidget(m_progress);
        // The timer first fires after a whole interval, so the bar is set once by hand before it
        // starts.
        updateProgress();
        m_progressTimer.setInterval(guide::kNowRefreshMs);
        connect(&m_progressTimer, &QTimer::timeout, this, &ProgrammeSheet::updateProgress);
        m_progressTimer.start();
    }

    column->addSpacing(space3);
    // A description made of nothing but spaces is trimmed to empty and so counts as missing.
    const QString desc = m_input.programme.desc.value_or(QString()).trimmed();
    m_blurb = plainLabel(desc, m_body);
    m_blurb->setObjectName(QStringLiteral("programmeBlurb"));
    m_blurb->setWordWrap(true);
    column->addWidget(m_blurb);
    if (!desc.isEmpty()) {
        column->addSpacing(space3);
    } else {
        // The gap below is put in the label's own margin here, not in the column, so that it
        // disappears together with the label while there is no text to show.
        m_blurb->setContentsMargins(0, 0, 0, space3);
        m_blurb->hide();
        // Each change of the repository's state comes through here; while it is loading or has
        // failed without a value, showSynopsis() gets a null pointer and keeps the label hidden.
        m_watch(aiRepoProvider, [this](const AsyncValue<std::shared_ptr<AiRepo>> &repo) { showSynopsis(repo.valueOrNull()); });
    }

    if (m_input.live)
        addAction(kPlay, QStringLiteral("Watch live"), QStringLiteral("Start this channel now"), true, actions.watch);
    else
        addAction(kPlay, QStringLiteral("Open channel"), QStringLiteral("Go to the live channel stream"), false,
                  actions.watch);
    // Both catch-up buttons depend on the catch-up channel alone, not on the past flag, so a live
    // programme with such a channel offers them too.
    if (m_input.catchup) {
        addAction(kReplay, QStringLiteral("Play catch-up"), QStringLiteral("Watch this programme from the start"),
                  false, actions.catchup);
        addAction(kDownload, QStringLiteral("Save offline"), QStringLiteral("Download to this device for later"),
                  false, actions.save);
    }
    const QString channelId = m_input.channel.id;
    // The tap only asks the notifier to toggle and shows a snack bar on failure. The button itself
    // changes when the favourites watched below change, so it starts with the outline star. The id
    // is captured by value, as the callback runs long after the constructor has returned.
    m_favorite = addAction(kStarOutline, QStringLiteral("Favorite channel"),
                           m_input.channel.group.value_or(QStringLiteral("Live TV")), false, [this, channelId] {
                               m_watch.run(m_watch.notifier(favoritesProvider)->toggle(channelId),
                                           [this](const QString &why) { showSnackBar(this, why); });
                           });
    // addAction() only collects the buttons; they enter the column here, in the order they were
    // created, which is also the order actionTitles() gives.
    for (QPushButton *b : m_actions)
        column->addWidget(b);
    column->addStretch();

    m_watch(favoritesProvider, [this, channelId](const AsyncValue<QStringList> &favorites) {
        // While there is no list of favourites the empty default applies, and the channel shows as
        // not favourite.
        showFavorite(favorites.valueOr({}).contains(channelId));
    });
}

// Returns the header for the caller to place, and fills m_pills on the way. The pills are the time
// range, exactly one state pill, and the rating when there is one.
QWidget *ProgrammeSheet::makeHeader()
{
    auto *header = new QWidget(m_body);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space3);

    auto *logoBox = new QWidget(header);
    logoBox->setFixedSize(sheetLogo, sheetLogo);
    auto *logoStack = new QStackedLayout(logoBox);
    QLabel *avatar = plainLabel(QStringLiteral("\u25B6"), logoBox);
    avatar->setObjectName(QStringLiteral("programmeAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    const QString logo = m_input.channel.logo.value_or(QString()).trimmed();
    if (!logo.isEmpty() && m_images) {
        // The stack shows the first widget added, so the image is in front and the avatar waits
        // behind it until the image fails.
        auto *image = new ImageView(m_images, ImageView::Fit::Contain, logoBox);
        logoStack->addWidget(image);
        logoStack->addWidget(avatar);
        connect(image, &ImageView::stateChanged, logoBox, [logoStack, avatar](ImageView::State state) {
            if (state == ImageView::State::Failed)
                logoStack->setCurrentWidget(avatar);
        });
        // The signal is connected before the source is set, so a failure reported during the call
        // is not missed. The check after it covers a view that is already in the failed state.
        image->setSource(QUrl(logo));
        if (image->state() == ImageView::State::Failed)
            logoStack->setCurrentWidget(avatar);
    } else {
        logoStack->addWidget(avatar);
    }
    row->addWidget(logoBox, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *title = plainLabel(m_input.programme.title, header);
    title->setObjectName(QStringLiteral("programmeTitle"));
    title->setWordWrap(true);
    // Word wrap alone would let a long title grow without limit; this holds it to two lines and a
    // little room.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + space2);
    texts->addWidget(title);
    QLabel *channel = plainLabel(m_input.channel.name, header);
    channel->setObjectName(QStringLiteral("programmeChannel"));
    texts->addWidget(channel);
    texts->addSpacing(space1);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(space2);
    const EpgProgramme &p = m_input.programme;
    m_pills.append(pill(kClock, timeRangeText(p.start, p.stop), false,
                        header));
    // The first match wins, so live goes before past. A past programme is split by whether a
    // catch-up channel was given, and what is neither live nor past is still to come and shows the
    // relative start passed in.
    if (m_input.live)
        m_pills.append(pill(kDot, QStringLiteral("Live now"), true, header));
    else if (m_input.past && m_input.catchup)
        m_pills.append(pill(kReplay, QStringLiteral("Catch-up available"), true, header));
    else if (m_input.past)
        m_pills.append(pill(kNoHistory, QStringLiteral("Catch-up unavailable"), false, header));
    else
        m_pills.append(pill(kEvent, QStringLiteral("Starts ") + m_input.relStart, false, header));
    if (const auto rating = guide::ratingPill(p))
        m_pills.append(pill(kShield, *rating, false, header));
    for (QLabel *l : m_pills)
        pills->addWidget(l);
    pills->addStretch();
    texts->addLayout(pills);
    row->addLayout(texts, 1);
    return header;
}

// The clock is read again on each call, so the timer sees time move on; the programme itself stays
// the same.
std::optional<double> ProgrammeSheet::programmeProgressFor() const
{
    return guide::programmeProgress(m_input.programme, m_watch.value(clockProvider)->now());
}

// Makes a button out of three labels in a layout and appends it to m_actions, without adding it to
// the column. The object names "actionIcon" and "actionTitle" are what showFavorite() looks the
// labels up by, and the "actionTitle" property is what action() compares, so they have to change
// together.
QPushButton *ProgrammeSheet::addAction(const QString &icon, const QString &title, const QString &subtitle,
                                       bool highlighted, std::function<void()> tap)
{
    auto *button = new QPushButton(m_body);
    button->setObjectName(QStringLiteral("programmeAction"));
    button->setProperty("highlighted", highlighted);
    button->setProperty("actionTitle", title);
    button->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(space2, space2, space2, space2);
    row->setSpacing(space4);
    QLabel *glyph = plainLabel(icon, button);
    glyph->setObjectName(QStringLiteral("actionIcon"));
    glyph->setFixedWidth(textIcon + space1);
    glyph->setAlignment(Qt::AlignCenter);
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *titleLabel = plainLabel(title, button);
    titleLabel->setObjectName(QStringLiteral("actionTitle"));
    QLabel *subtitleLabel = plainLabel(subtitle, button);
    subtitleLabel->setObjectName(QStringLiteral("actionSubtitle"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    // The labels cover the button; letting mouse events through makes a press on the text count as
    // a press on the button.
    for (QLabel *l : {glyph, titleLabel, subtitleLabel})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // QPushButton takes its size hint from its own text and icon, which are empty here, so the
    // height has to come from the layout.
    button->setMinimumHeight(row->sizeHint().height());
    // With an unset tap the button is shown without a connection, since calling an empty
    // std::function would throw.
    if (tap)
        connect(button, &QPushButton::clicked, this, [tap] { tap(); });
    m_actions.append(button);
    return button;
}

// Changes the property and the visible label together, so after a toggle action() finds the button
// under "Favorited channel" and no longer under "Favorite channel".
void ProgrammeSheet::showFavorite(bool favorite)
{
    if (!m_favorite)
        return;
    const QString title = favorite ? QStringLiteral("Favorited channel") : QStringLiteral("Favorite channel");
    m_favorite->setProperty("actionTitle", title);
    m_favorite->setProperty("highlighted", favorite);
    if (auto *glyph = m_favorite->findChild<QLabel *>(QStringLiteral("actionIcon")))
        glyph->setText(favorite ? kStar : kStarOutline);
    if (auto *label = m_favorite->findChild<QLabel *>(QStringLiteral("actionTitle")))
        label->setText(title);
    // The highlighted rule reads a property: restyle so it applies now.
    for (QWidget *w : m_favorite->findChildren<QWidget *>())
        restyle(w);
    restyle(m_favorite);
}

void ProgrammeSheet::updateProgress()
{
    if (!m_progress)
        return;
    const auto value = programmeProgressFor();
    // Without a share the bar goes to zero. The cast cuts down, so 0.9996 gives 999 and the bar
    // fills up only at the end.
    m_progress->setValue(int(value.value_or(0.0) * kProgressSteps));
}

QStringList ProgrammeSheet::pillTexts() const
{
    QStringList out;
    for (QLabel *l : m_pills)
        out.append(l->property("pillText").toString());
    return out;
}

QStringList ProgrammeSheet::actionTitles() const
{
    QStringList out;
    for (QPushButton *b : m_actions)
        out.append(b->property("actionTitle").toString());
    return out;
}

// Compares with the title as it is now, and returns null when no button has it.
QPushButton *ProgrammeSheet::action(const QString &title) const
{
    for (QPushButton *b : m_actions)
        if (b->property("actionTitle").toString() == title)
            return b;
    return nullptr;
}

bool ProgrammeSheet::showsProgress() const
{
    return m_progress != nullptr;
}

// Runs both when the repository changes and when the answer arrives, and works out the label from
// the current state each time. Switching the text features off hides the label; switching them on
// again shows the stored synopsis, or the waiting line, without a second request.
void ProgrammeSheet::showSynopsis(const std::shared_ptr<AiRepo> *repo)
{
    const bool on = repo && (*repo)->settings().configured() && (*repo)->settings().enableText;
    m_blurb->setVisible(on);
    if (!on)
        return;
    if (!m_synopsisRequested) {
        // Set before the request starts, because askSynopsis() calls back into this method and
        // must not start another.
        m_synopsisRequested = true;
        // The synopsis answers nothing rather than failing; a failure leaves the waiting line.
        m_watch.runQuietly(askSynopsis(this, *repo));
    }
    m_blurb->setText(m_synopsis ? QStringLiteral("✦  ") + *m_synopsis : QStringLiteral("Generating description…"));
    setStyleProperty(m_blurb, "waiting", !m_synopsis.has_value());
}

// Static, with a guarded pointer, because the sheet can be closed while the answer is awaited. The
// repository is held by value in the coroutine, which keeps it alive until the end.
QCoro::Task<> ProgrammeSheet::askSynopsis(QPointer<ProgrammeSheet> self, std::shared_ptr<AiRepo> repo)
{
    const QString channel = self->m_input.channel.name;
    const QString title = self->m_input.programme.title;
    std::optional<QString> answer = co_await repo->synopsis(channel, title);
    // After the wait the sheet has to be tested before it is touched. Without an answer m_synopsis
    // stays unset.
    if (!self || !answer)
        co_return;
    // Stored first, since showSynopsis() reads m_synopsis to choose between the answer and the
    // waiting line.
    self->m_synopsis = std::move(answer);
    self->showSynopsis(&repo);
}

QString ProgrammeSheet::blurb() const
{
    return m_blurb ? m_blurb->text() : QString();
}

}  // namespace velmora
