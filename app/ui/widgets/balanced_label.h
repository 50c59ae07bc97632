#pragma once

// A plain, word-wrapped label whose lines come out of even length: it wraps in the narrowest width that
// keeps the line count, so a last word never stands alone under a full line.

#include <QLabel>

namespace velmora {

class BalancedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BalancedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The width the text wraps in when the label is width wide.
    [[nodiscard]] int wrapWidth(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace velmora
