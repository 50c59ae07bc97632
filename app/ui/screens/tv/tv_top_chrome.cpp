#include "ui/screens/tv/tv_top_chrome.h"

#include "ui/models/delegate_painting.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_paint.h"
#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"
#include "ui/widgets/plain_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

using namespace tv_look;

namespace {

// A page over the whole window rather than a routed one: nothing but its text, closed by the back habits.
class ComingSoonPage : public QWidget
{
public:
    explicit ComingSoonPage(QWidget *window)
        : QWidget(window)
        , m_focusBefore(QApplication::focusWidget())
    {
        setObjectName(QStringLiteral("tvComingSoon"));
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(this);
        auto *text = plainLabel(QStringLiteral("Coming soon"), this);
        text->setObjectName(QStringLiteral("tvComingSoonText"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
        window->installEventFilter(this);
        setGeometry(window->rect());
        show();
        raise();
        setFocus(Qt::PopupFocusReason);
    }

    void leave()
    {
        hide();
        if (m_focusBefore)
            m_focusBefore->setFocus(Qt::PopupFocusReason);
        deleteLater();
    }

protected:
    bool event(QEvent *event) override
    {
        // Escape belongs to this page while it is open, not to a shortcut of the page below.
        if (event->type() == QEvent::ShortcutOverride && isBackKey(static_cast<QKeyEvent *>(event)->key())) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        if (isBackKey(event->key()))
            leave();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::BackButton)
            leave();
    }
    // Modal: Tab never hands the focus to the hub below.
    bool focusNextPrevChild(bool) override { return true; }

private:
    static bool isBackKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

    QPointer<QWidget> m_focusBefore;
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
    QPalette palette = brand->palette();
    palette.setColor(QPalette::WindowText, tvColour(accent));
    brand->setPalette(palette);
    row->addWidget(brand, 0, Qt::AlignTop);
    row->addStretch();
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
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, tvColour(chromeShade));
    band.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), band);
}

QWidget *openComingSoonPage(QWidget *anchor)
{
    return new ComingSoonPage(anchor->window());
}

}  // namespace velmora
