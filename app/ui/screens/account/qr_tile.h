#pragma once

// The pairing QR card: the code of a link, "or enter this code:" and the code itself, on a white card in
// both themes so that every camera reads it.

#include <QImage>
#include <QWidget>

class QLabel;

namespace velmora {

class QrTile : public QWidget
{
    Q_OBJECT
public:
    explicit QrTile(QWidget *parent = nullptr);

    void show(const QString &link, const QString &code);
    using QWidget::show;

    [[nodiscard]] const QImage &image() const { return m_image; }
    [[nodiscard]] QString codeText() const;

private:
    QLabel *m_picture;
    QLabel *m_code;
    QImage m_image;
};

}  // namespace velmora
