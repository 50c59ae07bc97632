#pragma once

// Outside text (titles, plots) wrapped to at most a few lines, the last one cut with "…"; the whole text
// shows in the tool tip when it is cut. Plain text only.

#include <QLabel>

namespace velmora {

class ClampedLabel : public QLabel
{
    Q_OBJECT
public:
    ClampedLabel(int maxLines, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    [[nodiscard]] QString fullText() const { return m_full; }
    [[nodiscard]] bool isCut() const { return m_cut; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The shown text for that width, and whether it had to be cut.
    [[nodiscard]] std::pair<QString, bool> layoutFor(int width) const;
    void relayout();

    int m_maxLines;
    QString m_full;
    bool m_cut = false;
};

}  // namespace velmora
