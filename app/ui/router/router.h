#pragma once

// The application's single path router: a flat table of routes over a stack of pages. A page that needs
// data gets it as the push's single argument object, in memory, never in the path or the query.
//
// Call sites navigate with typed route constants (ui/routes.h); the location forms take a path that came
// from outside (a deep link, a command palette entry) and check the argument at run time.

#include "ui/router/route_path.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <type_traits>
#include <vector>

class QStackedWidget;
class QWidget;

namespace velmora {

class RoutePage;

struct Route
{
    QString path;
    // Builds the page for an argument (empty when none was passed); nullptr means the argument is missing
    // or of another type. Unset when the route redirects.
    std::function<QWidget *(const std::any &argument)> build;
    QString redirectTo;
};

class Router : public QObject
{
    Q_OBJECT
public:
    // The stack widget shows the top page; pages below it stay alive until popped.
    Router(std::vector<Route> routes, QStackedWidget *stack, QObject *parent = nullptr);
    ~Router() override;

    void push(const PlainRoute &route) { push(route.location()); }
    template<typename T, bool Optional>
    void push(const RoutePath<T, Optional> &route, std::type_identity_t<T> argument)
    {
        push(route.location(), std::any(std::move(argument)));
    }
    template<typename T>
    void push(const OptionalRoute<T> &route)
    {
        push(route.location());
    }

    // Replaces the top page: the old one is disposed before the new one is built.
    void replace(const PlainRoute &route) { replace(route.location()); }
    template<typename T, bool Optional>
    void replace(const RoutePath<T, Optional> &route, std::type_identity_t<T> argument)
    {
        replace(route.location(), std::any(std::move(argument)));
    }

    // Replaces the whole stack.
    void go(const PlainRoute &route) { go(route.location()); }
    template<typename T, bool Optional>
    void go(const RoutePath<T, Optional> &route, std::type_identity_t<T> argument)
    {
        go(route.location(), std::any(std::move(argument)));
    }

    // location is a path, optionally with a query ("/pair?code=x"); the query is not a route argument.
    void push(const QString &location, std::any argument = {});
    void replace(const QString &location, std::any argument = {});
    void go(const QString &location, std::any argument = {});
    // Pushes a page that has no route of its own; the location stays that of the page below. The router
    // owns content from here on.
    void pushPage(QWidget *content);

    // Disposes every page, top first, and leaves the stack empty (a gate takes the window).
    void clear();

    // Pops the top page whatever its back guard says (a back arrow in the page itself). False at the root.
    bool pop();
    // Pops unless the top page's back guard refuses; a refused pop runs the page's back handler instead.
    bool maybePop();
    [[nodiscard]] bool canPop() const;
    // The back control of a page: pops it when w is on the top page and a page lies below it.
    bool popPage(const QWidget *w);
    // Whether w's page has a page below it, so that a back control on it leads somewhere.
    [[nodiscard]] bool hasPageBelow(const QWidget *w) const;

    [[nodiscard]] QString currentPath() const;
    [[nodiscard]] QStringList paths() const;  // the stack, bottom first
    // The top entry as stacked (with the page wrapper around it).
    [[nodiscard]] QWidget *currentPage() const;
    // The widget above which dialogs of the routed pages open.
    [[nodiscard]] QWidget *navigatorContext() const;
    [[nodiscard]] const std::vector<Route> &routes() const { return m_routes; }

    // Wraps each built page before it is stacked (the command palette, the deep-link listener, the
    // mini-player overlay).
    void setPageWrapper(std::function<QWidget *(QWidget *page)> wrapper) { m_wrapper = std::move(wrapper); }
    // The page for a path that is not in the table, or whose required argument is missing or of another type.
    // Without one, an empty page named "notFoundPage" stands in.
    void setNotFoundPage(std::function<QWidget *(const QString &path)> build) { m_notFound = std::move(build); }

    static QString pathOf(const QString &location);
    // The router whose page stack holds w, or nullptr (a page shown outside the routed shell).
    static Router *of(const QWidget *w);
    // Marks a widget as the page stack of router, for of().
    static void attach(QWidget *pageStack, Router *router);
    // Whether w belongs to the top page of its router; true for a widget outside any routed shell.
    [[nodiscard]] static bool isTopRoute(const QWidget *w);

Q_SIGNALS:
    void locationChanged(const QString &path);

protected:
    // The back habits of every page: Escape and the remote's Back as they come up unhandled from the
    // page, Alt+Left and the mouse's back button from anywhere in the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QString path;
        QPointer<QWidget> page;     // as stacked
        QPointer<QWidget> content;  // as built, before the wrapper
    };
    [[nodiscard]] Entry resolve(const QString &location, const std::any &argument) const;
    void showTop();
    void discard(Entry &entry);
    void setCovered(const Entry &entry, bool covered);
    static RoutePage *pageOf(const Entry &entry);
    [[nodiscard]] qsizetype indexOf(const QWidget *w) const;
    void back(bool leaveTextFirst);
    void focusTop();

    std::vector<Route> m_routes;
    QPointer<QStackedWidget> m_stack;
    std::vector<Entry> m_entries;
    std::function<QWidget *(QWidget *page)> m_wrapper;
    std::function<QWidget *(const QString &path)> m_notFound;
};

// Gives w keyboard focus unless it sits on a covered page; a page that finishes loading under another
// never pulls focus away from the page the user is on. Returns whether focus was given.
bool focusIfTopRoute(QWidget *w, Qt::FocusReason reason = Qt::OtherFocusReason);

// Takes a route argument as T when it is present and of that type.
template<typename T>
const T *routeArgument(const std::any &argument)
{
    return std::any_cast<T>(&argument);
}

}  // namespace velmora
