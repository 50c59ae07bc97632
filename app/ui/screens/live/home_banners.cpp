/*
 * Shows at most one of two banners and paints the round profile button. HomeBanners builds both
 * cards once; show then sets their texts and makes one visible, or hides the whole widget. Button
 * clicks go straight to the Actions callbacks and do not change the banner themselves.
 * ProfileAvatarButton copies what it needs from the profile its watch delivers and paints from
 * those copies.
 */
#include "ui/screens/live/home_banners.h"

#include "data/profiles/profiles_notifier.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace velmora {

using namespace tokens;

namespace {

// Hands back the label and the row through the two pointers, which must not be null, so the caller
// can append its buttons after the text. The text takes all the stretch, which keeps those buttons
// at the right edge.
QWidget *bannerCard(QWidget *parent, QLabel **text, QHBoxLayout **row)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("homeBanner"));
    // Lets a style sheet draw the background of this plain widget.
    card->setAttribute(Qt::WA_StyledBackground);
    *row = new QHBoxLayout(card);
    (*row)->setContentsMargins(space4, space2, space2, space2);
    (*row)->setSpacing(space2);
    *text = plainLabel({}, card);
    (*text)->setWordWrap(true);
    (*row)->addWidget(*text, 1);
    return card;
}

constexpr int kAvatarRadius = roundRadius(barAvatar);
constexpr int kEmojiPt = 14;

}  // namespace

HomeBanners::HomeBanners(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space4, space2, space4, 0);
    QHBoxLayout *row = nullptr;
    m_setup = bannerCard(this, &m_setupText, &row);
    auto *tidy = new QPushButton(QStringLiteral("Tidy up"), m_setup);
    m_dismiss = new QPushButton(QStringLiteral("✕"), m_setup);
    m_dismiss->setObjectName(QStringLiteral("homeBannerClose"));
    m_dismiss->setFlat(true);
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    row->addWidget(tidy);
    row->addWidget(m_dismiss);
    layout->addWidget(m_setup);

    // This call points row at the second card's layout, so the first card's buttons must have been
    // added before it.
    m_filters = bannerCard(this, &m_filtersText, &row);
    auto *edit = new QPushButton(QStringLiteral("Edit"), m_filters);
    edit->setFlat(true);
    m_clear = new QPushButton(QStringLiteral("Clear"), m_filters);
    m_clear->setFlat(true);
    row->addWidget(edit);
    row->addWidget(m_clear);
    layout->addWidget(m_filters);

    // Wraps a callback so that an empty one makes the click do nothing instead of throwing
    // bad_function_call.
    const auto call = [](const std::function<void()> &f) {
        return [f] {
            if (f)
                f();
        };
    };
    connect(tidy, &QPushButton::clicked, this, call(m_actions.openWizard));
    connect(edit, &QPushButton::clicked, this, call(m_actions.openWizard));
    // The banner stays up after the click until show is called with another state.
    connect(m_dismiss, &QPushButton::clicked, this, call(m_actions.markSetupDone));
    connect(m_clear, &QPushButton::clicked, this, call(m_actions.clearFilters));
    // Brings m_shown and the visibility of both cards into line from the start.
    show(HomeBanner::none, 0, 0);
}

// This name hides QWidget::show, so a call without arguments on a HomeBanners does not compile;
// use setVisible for that. Both texts are set whatever the banner, and text() picks the one that
// belongs to m_shown.
void HomeBanners::show(HomeBanner banner, qsizetype allChannels, qsizetype hiddenCount)
{
    m_shown = banner;
    m_setupText->setText(setupBannerText(allChannels));
    m_filtersText->setText(filtersBarText(hiddenCount));
    m_setup->setVisible(banner == HomeBanner::setup);
    m_filters->setVisible(banner == HomeBanner::filters);
    setVisible(banner != HomeBanner::none);
}

QString HomeBanners::text() const
{
    switch (m_shown) {
    case HomeBanner::setup: return m_setupText->text();
    case HomeBanner::filters: return m_filtersText->text();
    case HomeBanner::none: break;
    }
    return {};
}

ProfileAvatarButton::ProfileAvatarButton(ProviderContainer &container, QWidget *parent)
    : QToolButton(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("profileAvatarButton"));
    // The margin of half space2 on each side is for the focus ring. Its outer edge lies one and a
    // half ring widths beyond the circle, because the pen is centred on its line; a smaller button
    // would clip it.
    setFixedSize(2 * kAvatarRadius + space2, 2 * kAvatarRadius + space2);
    setCursor(Qt::PointingHandCursor);
    m_watch(currentProfileProvider, [this](const Profile &profile) {
        m_emoji = profile.emoji;
        // A name such as " anna " gives "A"; a blank one gives an empty string, and then no letter
        // is drawn.
        m_initial = profile.name.trimmed().left(1).toUpper();
        m_colour = profile.color();
        setToolTip(QStringLiteral("Switch profile (") + profile.name + u')');
        update();
    });
}

// The base class is not called, so the style draws no frame, icon or hover effect; all that is
// visible comes from here.
void ProfileAvatarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_colour;
    // Replaces whatever alpha the profile's colour has, letting the background show through a
    // little.
    fill.setAlphaF(0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(centre, kAvatarRadius, kAvatarRadius);
    QFont emojiFont = font();
    emojiFont.setPointSize(kEmojiPt);
    painter.setFont(emojiFont);
    painter.setPen(palette().color(QPalette::WindowText));
    // An emoji the fonts lack would show as a box: the name's initial instead.
    const QFontMetrics metrics(emojiFont);
    // The font is asked about the first code point only, so an emoji made of several is judged by
    // its first.
    const bool drawable = !m_emoji.isEmpty() && metrics.inFontUcs4(m_emoji.toUcs4().value(0));
    painter.drawText(rect(), Qt::AlignCenter, drawable ? m_emoji : m_initial);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), focusRingWidth));
        painter.drawEllipse(centre, kAvatarRadius + focusRingWidth, kAvatarRadius + focusRingWidth);
    }
}

}  // namespace velmora
