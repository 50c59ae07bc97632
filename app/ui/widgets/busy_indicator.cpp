/*
 * Draws a turning arc driven by a timer, and puts it on a push button while that button is busy.
 * The timer is started by the spinner's show event and stopped by its hide event, so setBusy runs
 * and halts the animation merely by changing the spinner's visibility.
 */
#include "ui/widgets/busy_indicator.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace velmora {

namespace {

constexpr int kStepDegrees = 30;
constexpr int kStepMs = 80;

}  // namespace

Spinner::Spinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn, 960 ms at 80 ms a step; the modulo takes
        // 330 back to 0.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

QSize Spinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(2.0, m_diameter / 10.0);
    // Inset by a full pen width because the stroke reaches half a pen outside the box; a diameter
    // of 40 gives a pen of 4 and a box 32 wide.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(themeAt(this).accent, pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus sign makes the
    // arc turn clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

BusyButton::BusyButton(const QString &label, QWidget *parent)
    : QPushButton(label, parent)
    , m_label(label)
    , m_spinner(new Spinner(tokens::buttonSpinner, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    // The label's width, so the button keeps its size while the spinner stands in.
    setMinimumWidth(sizeHint().width());
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_spinner->setVisible(busy);
}

}  // namespace velmora
