#pragma once

// Arrow-key focus movement by geometry, for pages driven by a remote: an arrow moves the focus to the
// nearest focusable widget of the page in that direction, instead of along the tab chain. Widgets that
// use an arrow themselves keep it (the caret keys of a text field, a slider's own axis, list views).
// At an edge the focus stays where it is, unless the scope lets the key through to the page (a player
// that seeks with the arrows once its bar has no neighbour that way).
//
//   new SpatialFocus(m_controlBar);   // lives with the bar

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmora {

// The focusable widget inside scope nearest to from in the direction of key (Qt::Key_Left, _Right,
// _Up, _Down), or nullptr when there is none that way.
[[nodiscard]] QWidget *spatialNeighbour(const QWidget *scope, const QWidget *from, int key);

class SpatialFocus : public QObject
{
    Q_OBJECT
public:
    explicit SpatialFocus(QWidget *scope);
    ~SpatialFocus() override;

    void setStopsAtEdges(bool stops) { m_stopsAtEdges = stops; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_scope;
    bool m_stopsAtEdges = true;
};

}  // namespace velmora
