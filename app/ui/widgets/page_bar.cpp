/*
 * Lays out a page's top bar as back button, title, stretch, then actions. The router is looked up
 * from the widget when it is needed, at each show and each click, and may be absent.
 */
#include "ui/widgets/page_bar.h"

#include "ui/router/router.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

// Builds the label at once, without a parent, and delegates to the widget constructor, which
// adopts it.
PageBar::PageBar(const QString &title, QWidget *parent)
    : PageBar(
          [&title] {
              QLabel *label = plainLabel(title);
              label->setObjectName(QStringLiteral("pageTitle"));
              setTextRole(label, TextRole::Title);
              return label;
          }(),
          parent)
{
}

// The title must not be null, as it is reparented here.
PageBar::PageBar(QWidget *title, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_back(new IconButton(LineGlyph::back, QStringLiteral("Back"), this))
{
    setObjectName(QStringLiteral("pageBar"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(tokens::space2);
    // Stays hidden until showEvent has asked the router.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->popPage(this);
    });
    title->setParent(this);
    m_row->addWidget(m_back);
    m_row->addWidget(title);
    // Takes up the spare width, so whatever addAction appends later lands at the far end.
    m_row->addStretch(1);
}

void PageBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_row->addWidget(action);
}

void PageBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page shown in another's place (the live home inside the hub) or at the root has nowhere to go back to.
    const Router *router = Router::of(this);
    // Decided anew at every show, since the stack below may have changed.
    m_back->setVisible(router && router->hasPageBelow(this));
}

}  // namespace velmora
