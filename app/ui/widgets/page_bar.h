#pragma once

// The top bar of a routed page: a back control while the page has one below it, the page's title and its
// own actions at the end. The back control pops the page, as Escape and the mouse's back button do.
//
//   auto *bar = new PageBar(QStringLiteral("Add provider"), this);
//   bar->addAction(new IconButton(LineGlyph::refresh, QStringLiteral("Reload"), bar));

#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace velmora {

class PageBar : public QWidget
{
    Q_OBJECT
public:
    // A plain title in the title role.
    explicit PageBar(const QString &title, QWidget *parent = nullptr);
    // A title of the page's own making (the brand, a section title); the bar takes it over.
    explicit PageBar(QWidget *title, QWidget *parent = nullptr);

    // Actions line up at the bar's end, in the order added.
    void addAction(QWidget *action);
    [[nodiscard]] QToolButton *backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QHBoxLayout *m_row;
    QToolButton *m_back;
};

}  // namespace velmora
