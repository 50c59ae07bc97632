#include "ui/router/router.h"

#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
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
    for (auto &entry : m_entries)
        delete entry.page.data();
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
    // Redirects resolve before matching; a chain is bounded in case two routes point at each other.
    for (int hops = 0; hops < 8; ++hops) {
        auto route = std::find_if(m_routes.begin(), m_routes.end(), [&](const Route &r) { return r.path == path; });
        if (route == m_routes.end())
            break;
        if (!route->redirectTo.isEmpty()) {
            path = pathOf(route->redirectTo);
            continue;
        }
        QWidget *page = route->build ? route->build(argument) : nullptr;
        if (!page)
            page = makeNotFoundPage(path);
        if (m_wrapper)
            page = m_wrapper(page);
        return Entry{path, page};
    }
    QWidget *page = makeNotFoundPage(path);
    return Entry{path, m_wrapper ? m_wrapper(page) : page};
}

void Router::push(const QString &location, std::any argument)
{
    m_entries.push_back(resolve(location, argument));
    showTop();
}

void Router::replace(const QString &location, std::any argument)
{
    Entry next = resolve(location, argument);
    if (!m_entries.empty()) {
        discard(m_entries.back());
        m_entries.pop_back();
    }
    m_entries.push_back(std::move(next));
    showTop();
}

void Router::go(const QString &location, std::any argument)
{
    Entry next = resolve(location, argument);
    for (const auto &entry : m_entries)
        discard(entry);
    m_entries.clear();
    m_entries.push_back(std::move(next));
    showTop();
}

void Router::pop()
{
    if (!canPop())
        return;
    discard(m_entries.back());
    m_entries.pop_back();
    showTop();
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
void Router::discard(const Entry &entry)
{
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

QWidget *makeNotFoundPage(const QString &path)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Page not found"), page);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *detail = makePlain(new QLabel(path, page));
    detail->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(detail);
    layout->addStretch();
    return page;
}

}  // namespace velmora
