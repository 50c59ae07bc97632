#pragma once

// The application's single path router: a flat table of routes over a stack of pages. A page that needs
// data gets it as the push's single argument object, in memory, never in the path or the query.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace velmora {

class Router;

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

    // location is a path, optionally with a query ("/pair?code=x"); the query is not a route argument.
    void push(const QString &location, std::any argument = {});
    void replace(const QString &location, std::any argument = {});  // the top page
    void go(const QString &location, std::any argument = {});       // the whole stack
    void pop();
    [[nodiscard]] bool canPop() const;

    [[nodiscard]] QString currentPath() const;
    [[nodiscard]] QStringList paths() const;  // the stack, bottom first
    [[nodiscard]] QWidget *currentPage() const;
    // The widget above which dialogs of the routed pages open.
    [[nodiscard]] QWidget *navigatorContext() const;
    [[nodiscard]] const std::vector<Route> &routes() const { return m_routes; }

    // Wraps each built page before it is stacked (the command palette, the deep-link listener, the
    // mini-player overlay).
    void setPageWrapper(std::function<QWidget *(QWidget *page)> wrapper) { m_wrapper = std::move(wrapper); }

    static QString pathOf(const QString &location);

Q_SIGNALS:
    void locationChanged(const QString &path);

private:
    struct Entry
    {
        QString path;
        QPointer<QWidget> page;
    };
    [[nodiscard]] Entry resolve(const QString &location, const std::any &argument) const;
    void showTop();
    void discard(const Entry &entry);

    std::vector<Route> m_routes;
    QPointer<QStackedWidget> m_stack;
    std::vector<Entry> m_entries;
    std::function<QWidget *(QWidget *page)> m_wrapper;
};

// The plain page shown for a path that is not in the table, or a required argument that is missing or of
// another type.
QWidget *makeNotFoundPage(const QString &path);

// Takes a route argument as T when it is present and of that type.
template<typename T>
const T *routeArgument(const std::any &argument)
{
    return std::any_cast<T>(&argument);
}

}  // namespace velmora
