#include "ui/router/router.h"

#include "ui/router/route_page.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

namespace velmora {

Router::Router(std::vector<Route> routes, QStackedWidget *stack, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_stack(stack)
{
    // One filter for the whole application: the back button of a mouse reaches whichever widget is under
    // the pointer, and a page's widgets may take Alt+Left for themselves.
    if (qApp)
        qApp->installEventFilter(this);
}

Router::~Router()
{
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (RoutePage *page = pageOf(*entry))
            page->dispose();
        delete entry->page.data();
    }
}

QString Router::pathOf(const QString &location)
{
    const qsizetype cut = location.indexOf(QLatin1Char('?'));
    QString path = cut < 0 ? location : location.left(cut);
    if (const qsizetype hash = path.indexOf(QLatin1Char('#')); hash >= 0)
        path.truncate(hash);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

Router::Entry Router::resolve(const QString &location, const std::any &argument) const
{
    QString path = pathOf(location);
    QWidget *content = nullptr;
    // Redirects resolve before matching; a chain is bounded in case two routes point at each other.
    for (int hops = 0; hops < 8; ++hops) {
        auto route = std::find_if(m_routes.begin(), m_routes.end(), [&](const Route &r) { return r.path == path; });
        if (route == m_routes.end())
            break;
        if (!route->redirectTo.isEmpty()) {
            path = pathOf(route->redirectTo);
            continue;
        }
        content = route->build ? route->build(argument) : nullptr;
        break;
    }
    if (!content && m_notFound)
        content = m_notFound(path);
    if (!content) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("notFoundPage"));
    }
    return Entry{path, m_wrapper ? m_wrapper(content) : content, content};
}

RoutePage *Router::pageOf(const Entry &entry)
{
    return entry.content ? dynamic_cast<RoutePage *>(entry.content.data()) : nullptr;
}

void Router::setCovered(const Entry &entry, bool covered)
{
    if (RoutePage *page = pageOf(entry))
        page->setCovered(covered);
}

void Router::push(const QString &location, std::any argument)
{
    Entry next = resolve(location, argument);
    m_entries.push_back(std::move(next));
    showTop();
    if (m_entries.size() > 1)
        setCovered(m_entries[m_entries.size() - 2], true);
}

void Router::pushPage(QWidget *content)
{
    const QString path = m_entries.empty() ? QStringLiteral("/") : m_entries.back().path;
    m_entries.push_back(Entry{path, m_wrapper ? m_wrapper(content) : content, content});
    showTop();
    if (m_entries.size() > 1)
        setCovered(m_entries[m_entries.size() - 2], true);
}

void Router::replace(const QString &location, std::any argument)
{
    // The old page lets go of what it holds (a player's lease) before the new one is built and takes its own.
    if (!m_entries.empty()) {
        discard(m_entries.back());
        m_entries.pop_back();
    }
    m_entries.push_back(resolve(location, argument));
    showTop();
}

void Router::go(const QString &location, std::any argument)
{
    clear();
    m_entries.push_back(resolve(location, argument));
    showTop();
}

void Router::clear()
{
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
        discard(*entry);
    m_entries.clear();
}

bool Router::pop()
{
    if (!canPop())
        return false;
    discard(m_entries.back());
    m_entries.pop_back();
    showTop();
    setCovered(m_entries.back(), false);
    return true;
}

bool Router::maybePop()
{
    if (!canPop())
        return false;
    if (RoutePage *page = pageOf(m_entries.back()); page && !page->allowsPop()) {
        page->backRefused();
        return false;
    }
    return pop();
}

bool Router::canPop() const
{
    return m_entries.size() > 1;
}

qsizetype Router::indexOf(const QWidget *w) const
{
    for (qsizetype i = qsizetype(m_entries.size()) - 1; i >= 0; --i) {
        const QWidget *page = m_entries[size_t(i)].page;
        if (page && (page == w || page->isAncestorOf(w)))
            return i;
    }
    return -1;
}

bool Router::hasPageBelow(const QWidget *w) const
{
    return indexOf(w) > 0;
}

bool Router::popPage(const QWidget *w)
{
    // A click that reaches a covered page (a queued one) must not pop the page above it.
    if (indexOf(w) != qsizetype(m_entries.size()) - 1)
        return false;
    return pop();
}

namespace {

bool isTextInput(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

bool isBackKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back;
}

bool isAltLeft(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Left && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

}  // namespace

void Router::focusTop()
{
    if (QWidget *top = currentPage())
        top->setFocus(Qt::OtherFocusReason);
}

void Router::back(bool leaveTextFirst)
{
    QWidget *top = currentPage();
    QWidget *focus = QApplication::focusWidget();
    if (leaveTextFirst && top && focus && isTextInput(focus) && top->isAncestorOf(focus)) {
        focusTop();
        return;
    }
    maybePop();
}

bool Router::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::MouseButtonPress) || !m_stack || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Reaching the page stack means no widget of the page took the key for itself.
        if (widget == m_stack && isBackKey(key) && canPop()) {
            back(true);
            return true;
        }
        if (!isAltLeft(key))
            return false;
    } else if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton) {
        return false;
    }
    if (widget->window() != m_stack->window() || !m_stack->isVisible())
        return false;
    // Handed on as the remote's Back key, so a page with back rules of its own (the player, an open sheet)
    // applies them; a text field is left on the way, since a pointer or a chord means to go back.
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != m_stack->window())
        target = currentPage();
    if (target && isTextInput(target) && m_stack->isAncestorOf(target)) {
        focusTop();
        target = currentPage();
    }
    if (target) {
        QKeyEvent backKey(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &backKey);
    }
    return true;
}

QString Router::currentPath() const
{
    return m_entries.empty() ? QString() : m_entries.back().path;
}

QStringList Router::paths() const
{
    QStringList list;
    for (const auto &entry : m_entries)
        list << entry.path;
    return list;
}

QWidget *Router::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

QWidget *Router::navigatorContext() const
{
    return m_stack ? m_stack->window() : nullptr;
}

// A page may be the sender of the navigation that drops it, so it goes on the next turn.
void Router::discard(Entry &entry)
{
    if (RoutePage *page = pageOf(entry))
        page->dispose();
    entry.content.clear();
    if (!entry.page)
        return;
    // Hiding a page that holds the focus would hand it to the next widget in the window, and the page
    // shown next could no longer take back the widget it had focused.
    if (QWidget *focus = QApplication::focusWidget(); focus && entry.page->isAncestorOf(focus))
        focus->clearFocus();
    if (m_stack)
        m_stack->removeWidget(entry.page);
    // Until it goes, no input or queued click reaches a page that has let go of what it held.
    entry.page->hide();
    entry.page->setEnabled(false);
    entry.page->deleteLater();
}

void Router::showTop()
{
    if (m_entries.empty())
        return;
    QWidget *top = m_entries.back().page;
    if (m_stack && top) {
        if (m_stack->indexOf(top) < 0)
            m_stack->addWidget(top);
        m_stack->setCurrentWidget(top);
        // Keys go to the focused widget and come up through its page; with the focus nowhere they would
        // reach the window and a page without a focusable widget could not be left by key.
        QWidget *focus = QApplication::focusWidget();
        const bool elsewhereInWindow = focus && focus->window() == m_stack->window() && !m_stack->isAncestorOf(focus);
        if (!(focus && top->isAncestorOf(focus)) && !elsewhereInWindow) {
            QWidget *remembered = top->focusWidget();
            (remembered && remembered->isVisibleTo(top) ? remembered : top)->setFocus(Qt::OtherFocusReason);
        }
    }
    Q_EMIT locationChanged(m_entries.back().path);
}

namespace {
constexpr const char *kRouterProperty = "velmoraRouter";
}

Router *Router::of(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *router = qobject_cast<Router *>(p->property(kRouterProperty).value<QObject *>()))
            return router;
    return nullptr;
}

void Router::attach(QWidget *pageStack, Router *router)
{
    pageStack->setProperty(kRouterProperty, QVariant::fromValue<QObject *>(router));
}

bool Router::isTopRoute(const QWidget *w)
{
    const Router *router = of(w);
    if (!router)
        return true;
    const QWidget *top = router->currentPage();
    return top && (top == w || top->isAncestorOf(w));
}

bool focusIfTopRoute(QWidget *w, Qt::FocusReason reason)
{
    if (!w || !Router::isTopRoute(w))
        return false;
    w->setFocus(reason);
    return true;
}

}  // namespace velmora
