/*
 * Builds a bare page, a title bar above a centred label that repeats the screen's name and the
 * detail if given, and wraps that construction in a callable that a route can keep.
 */
#include "ui/screens/placeholder_screen.h"

#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/section_title.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

PlaceholderScreen::PlaceholderScreen(const QString &screenName, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_name(screenName)
{
    setObjectName(screenName);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new PageBar(new SectionTitle(screenName), this));
    layout->addStretch();
    auto *label = makePlain(new QLabel(detail.isEmpty() ? screenName : screenName + QStringLiteral("\n") + detail, this));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addStretch();
}

std::function<QWidget *()> placeholderPage(const char *screenName)
{
    // The name is copied into the closure, so the builder does not depend on the caller's buffer.
    return [name = QString::fromLatin1(screenName)] { return new PlaceholderScreen(name); };
}

}  // namespace velmora
