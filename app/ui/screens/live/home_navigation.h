#pragma once

// The live home's navigation: the rail of the wide layout ("Live", "Movies", "Series", "EPG") and the
// bottom bar of the narrow one. "Live" is always the selected entry and does nothing.

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class HomeNavRail : public QWidget
{
    Q_OBJECT
public:
    explicit HomeNavRail(std::function<void(const QString &value)> choose, QWidget *parent = nullptr);
    void setLibrary(bool library);
    [[nodiscard]] QToolButton *entry(const QString &value) const;

private:
    std::function<void(const QString &)> m_choose;
    QList<QToolButton *> m_entries;
};

class HomeBottomNav : public QWidget
{
    Q_OBJECT
public:
    explicit HomeBottomNav(std::function<void(const QString &value)> choose, QWidget *parent = nullptr);
    void setLibrary(bool library);
    [[nodiscard]] QStringList values() const;
    [[nodiscard]] QToolButton *entry(const QString &value) const;

private:
    std::function<void(const QString &)> m_choose;
    QHBoxLayout *m_layout;
    QList<QToolButton *> m_entries;
    std::optional<bool> m_library;
};

}  // namespace velmora
