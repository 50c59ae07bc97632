/*
 * Lays out a picture of a link above a hint and a text code, and refills picture and code together
 * so that the two don't drift apart.
 */
#include "ui/screens/account/qr_tile.h"

#include "platform/images/qr_code.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

QrTile::QrTile(QWidget *parent)
    : QWidget(parent)
    , m_picture(new QLabel(this))
    , m_code(plainLabel({}, this))
{
    setObjectName(QStringLiteral("qrTile"));
    // A QWidget subclass paints no style sheet background of its own unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    m_picture->setObjectName(QStringLiteral("qrPicture"));
    m_picture->setFixedSize(qrSide, qrSide);
    QLabel *hint = plainLabel(QStringLiteral("or enter this code:"), this);
    hint->setObjectName(QStringLiteral("qrHint"));
    m_code->setObjectName(QStringLiteral("qrCode"));
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space4, space4, space4, space4);
    layout->setSpacing(space2);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addWidget(m_code, 0, Qt::AlignHCenter);
}

// Fills the card before showing it, so it never appears with the previous code. The QImage is kept
// as generated, before the pixmap conversion, and image() returns that one.
void QrTile::show(const QString &link, const QString &code)
{
    m_image = qrCodeImage(link, qrSide, qrMargin);
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    m_code->setText(code);
    QWidget::show();
}

QString QrTile::codeText() const
{
    return m_code->text();
}

}  // namespace velmora
