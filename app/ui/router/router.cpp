#include "ui/router/router.h"

#include "ui/router/route_page.h"

#include <QStackedWidget>
#include <QUrl>
#include <QVariant>

namespace velmora {

Router::Router(std::vector<Route> routes, QStackedWidget *stack, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_stack(stack)
{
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
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
        discard(*entry);
    m_entries.clear();
    m_entries.push_back(resolve(location, argument));
    showTop();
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
    if (m_stack)
        m_stack->removeWidget(entry.page);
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
