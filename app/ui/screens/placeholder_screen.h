#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace velmora {

// Stands for a screen that is not built yet, so every route opens a page that names it.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString &screenName, const QString &detail = {}, QWidget *parent = nullptr);
    [[nodiscard]] const QString &screenName() const { return m_name; }

private:
    QString m_name;
};

// A route builder for a screen that takes no argument and is not built yet.
[[nodiscard]] std::function<QWidget *()> placeholderPage(const char *screenName);

}  // namespace velmora
