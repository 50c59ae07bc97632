#pragma once

// The translucent panel of playback diagnostics at the upper left of the player: a header with its
// title and a close button, then one line per fact.

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velmora {

class DiagnosticsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DiagnosticsPanel(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void closePressed();

private:
    QToolButton *m_close;
    QList<QLabel *> m_lines;
};

}  // namespace velmora
