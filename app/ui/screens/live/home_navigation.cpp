/*
 * Builds the two navigation widgets of the live home from the same checkable buttons and reports a
 * chosen value through the callback given at construction. Each button carries its value as a
 * property, by which it is found again later. The rail makes its buttons once and only enables or
 * disables the library ones, whereas the bottom bar deletes and rebuilds its buttons when the
 * library flag changes. In both, "live" stays checked and is never reported.
 */
#include "ui/screens/live/home_navigation.h"

#include "ui/screens/live/home_menu.h"
#include "ui/theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

QToolButton *navButton(const QString &value, const QString &glyph, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("homeNavEntry"));
    // The property is the button's only link to its value: findEntry() and values() read it back
    // under this same name.
    button->setProperty("navValue", value);
    button->setText(glyph + QStringLiteral("\n") + label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(true);
    button->setChecked(value == QLatin1String("live"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString glyphOf(const QString &value)
{
    if (value == QLatin1String("live"))
        return QStringLiteral("▣");
    if (value == QLatin1String("movies"))
        return QStringLiteral("▶");
    if (value == QLatin1String("series"))
        return QStringLiteral("▤");
    if (value == QLatin1String("epg"))
        return QStringLiteral("▦");
    if (value == QLatin1String("search"))
        return QStringLiteral("⌕");
    // Any other value gets this glyph; among the entries built here that is "more".
    return QStringLiteral("☰");
}

QToolButton *findEntry(const QList<QToolButton *> &entries, const QString &value)
{
    for (QToolButton *b : entries) {
        if (b->property("navValue").toString() == value)
            return b;
    }
    return nullptr;
}

}  // namespace

HomeNavRail::HomeNavRail(std::function<void(const QString &)> choose, QWidget *parent)
    : QWidget(parent)
    , m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("homeNavRail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space2, space3, space2, space3);
    layout->setSpacing(space2);
    const QList<std::pair<QString, QString>> entries{{QStringLiteral("live"), QStringLiteral("Live")},
                                                     {QStringLiteral("movies"), QStringLiteral("Movies")},
                                                     {QStringLiteral("series"), QStringLiteral("Series")},
                                                     {QStringLiteral("epg"), QStringLiteral("EPG")}};
    for (const auto &[value, label] : entries) {
        QToolButton *button = navButton(value, glyphOf(value), label, this);
        // The value is copied into the lambda because the local list it comes from is gone when
        // the constructor ends.
        connect(button, &QToolButton::clicked, this, [this, button, value = value] {
            // A click has already toggled the checkable button by now. Setting the state again
            // keeps "live" checked and the others unchecked, and it happens before the callback
            // runs.
            button->setChecked(value == QLatin1String("live"));
            if (value != QLatin1String("live") && m_choose)
                m_choose(value);
        });
        m_entries << button;
        layout->addWidget(button);
    }
    layout->addStretch();
}

void HomeNavRail::setLibrary(bool library)
{
    // Both entries are made in the constructor, so these lookups find a button.
    entry(QStringLiteral("movies"))->setEnabled(library);
    entry(QStringLiteral("series"))->setEnabled(library);
}

QToolButton *HomeNavRail::entry(const QString &value) const
{
    return findEntry(m_entries, value);
}

HomeBottomNav::HomeBottomNav(std::function<void(const QString &)> choose, QWidget *parent)
    : QWidget(parent)
    , m_choose(std::move(choose))
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("homeBottomNav"));
    m_layout->setContentsMargins(space2, space1, space2, space1);
    // Builds the first set of buttons: m_library is still empty, which doesn't equal false, so the
    // early return isn't taken.
    setLibrary(false);
}

void HomeBottomNav::setLibrary(bool library)
{
    if (m_library == library)
        return;
    m_library = library;
    // The buttons are deleted at once, which also takes them out of the layout. The list must be
    // cleared before it is refilled, and pointers got from entry() earlier are no longer valid.
    qDeleteAll(m_entries);
    m_entries.clear();
    for (const MenuEntry &e : bottomNavEntries(library)) {
        QToolButton *button = navButton(e.value, glyphOf(e.value), e.title, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, button, value = e.value] {
            button->setChecked(value == QLatin1String("live"));
            if (value != QLatin1String("live") && m_choose)
                m_choose(value);
        });
        m_entries << button;
        m_layout->addWidget(button);
    }
}

QStringList HomeBottomNav::values() const
{
    QStringList values;
    for (QToolButton *b : m_entries)
        values << b->property("navValue").toString();
    return values;
}

QToolButton *HomeBottomNav::entry(const QString &value) const
{
    return findEntry(m_entries, value);
}

}  // namespace velmora
