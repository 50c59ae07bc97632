/*
 * plainLabel passes its new label through makePlain, which replaces Qt's automatic format
 * detection.
 */
#include "ui/widgets/plain_label.h"

namespace velmora {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    return makePlain(new QLabel(text, parent));
}

QLabel *makePlain(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace velmora
