/*
 * Paints the hub's top band and passes clicks on its three pills on as the bar's own signals, so
 * what a pill does is up to whoever connects them. paintEvent() picks its fill from one flag,
 * which setSolid() changes. Apart from the bar, openComingSoonPage() builds a placeholder page and
 * hands it to the router found from a given widget.
 */
#include "ui/screens/tv/tv_top_chrome.h"

#include "ui/models/delegate_painting.h"
#include "ui/router/router.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_paint.h"
#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tv_look;

namespace {

// Nothing but its text and the back control every routed page has; the router's back habits close it.
class ComingSoonPage : public QWidget
{
public:
    ComingSoonPage()
        : m_bar(new PageBar(QString(), this))
    {
        setObjectName(QStringLiteral("tvComingSoon"));
        setAttribute(Qt::WA_StyledBackground);
        // The page can hold the focus itself, also when its back button is hidden and is given
        // none.
        setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(pageMarginX, chromeTop, pageMarginX, chromeTop);
        column->addWidget(m_bar);
        auto *text = plainLabel(QStringLiteral("Coming soon"), this);
        text->setObjectName(QStringLiteral("tvComingSoonText"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
    }

    [[nodiscard]] QToolButton *backButton() const { return m_bar->backButton(); }

private:
    PageBar *m_bar;
};

}  // namespace

TvTopChrome::TvTopChrome(QWidget *parent)
    : QWidget(parent)
    , m_search(new TvButton(TvButton::Look::chrome, LineGlyph::search, QStringLiteral("Search"), this))
    , m_profile(new TvButton(TvButton::Look::chrome, LineGlyph::person, QStringLiteral("Profile"), this))
    , m_settings(new TvButton(TvButton::Look::chrome, LineGlyph::gear, QStringLiteral("Settings"), this))
{
    setObjectName(QStringLiteral("tvTopChrome"));
    setFixedHeight(chromeHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(pageMarginX, chromeTop, pageMarginX, 0);
    row->setSpacing(tokens::space2);
    auto *brand = plainLabel(QStringLiteral("VELMORA"), this);
    brand->setObjectName(QStringLiteral("tvBrand"));
    QFont brandFont = pixelFont(font(), textBrand, QFont::Black);
    brandFont.setLetterSpacing(QFont::AbsoluteSpacing, brandLetterSpacing);
    brand->setFont(brandFont);
    // QLabel draws its text in the palette's WindowText colour; this is a copy, so it has to be
    // set back.
    QPalette palette = brand->palette();
    palette.setColor(QPalette::WindowText, tvColour(accent));
    brand->setPalette(palette);
    row->addWidget(brand, 0, Qt::AlignTop);
    row->addStretch();
    // One row per pill, left to right, in the order of buttons(). clicked carries a bool that the
    // bar's signals don't take; Qt lets a connection drop trailing arguments, so signal connects
    // straight to signal.
    const struct
    {
        TvButton *button;
        const char *name;
        void (TvTopChrome::*signal)();
    } pills[] = {{m_search, "tvChromeSearch", &TvTopChrome::searchChosen},
                 {m_profile, "tvChromeProfile", &TvTopChrome::profileChosen},
                 {m_settings, "tvChromeSettings", &TvTopChrome::settingsChosen}};
    for (const auto &pill : pills) {
        pill.button->setObjectName(QLatin1String(pill.name));
        row->addWidget(pill.button, 0, Qt::AlignTop);
        connect(pill.button, &QAbstractButton::clicked, this, pill.signal);
    }
}

void TvTopChrome::setSolid(bool solid)
{
    // exchange() stores the new value and returns the old one, so only a change repaints: false to
    // true updates, true to true does nothing.
    if (std::exchange(m_solid, solid) != solid)
        update();
}

void TvTopChrome::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_solid) {
        p.fillRect(rect(), tvColour(page));
        return;
    }
    // Spans the full height, so the shade has faded to nothing at the lower edge and the band ends
    // without a visible line.
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, tvColour(chromeShade));
    band.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), band);
}

QWidget *openComingSoonPage(QWidget *anchor)
{
    Router *router = Router::of(anchor);
    if (!router)
        return nullptr;
    // Built only once a router is found, so the null return leaves no page without an owner.
    auto *page = new ComingSoonPage;
    router->pushPage(page);
    // A remote has no pointer: the back control holds the focus, so Enter leaves as Back does.
    if (page->backButton()->isVisible())
        page->backButton()->setFocus(Qt::OtherFocusReason);
    return page;
}

}  // namespace velmora
