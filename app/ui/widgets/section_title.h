#pragma once

#include <QString>
#include <QWidget>

namespace velmora {

// Brands a screen's top bar: "Velmorane · <section>".
class SectionTitle : public QWidget
{
public:
    explicit SectionTitle(const QString &section, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;

private:
    QString m_section;
};

// A centred message for a list with nothing to show: an image, a title and a subtitle.
class EmptyState : public QWidget
{
public:
    EmptyState(const QString &imagePath, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
};

}  // namespace velmora
