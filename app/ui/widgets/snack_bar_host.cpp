/*
 * Lays a single message bar over the bottom centre of the window it is a child of. The plain and
 * the action form both end in present, which replaces whatever was showing, so nothing is queued.
 * The timer, the close button and the action all take the bar away through dismiss. An event
 * filter on the window places the bar again after each resize.
 */
#include "ui/widgets/snack_bar_host.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

// A file's path too long for the line breaks after a folder's separator, never inside a name: Qt's line
// breaking offers no place in a path and cuts it anywhere.
QString withPathBreaks(const QString &message)
{
    static constexpr QChar kZeroWidthSpace(0x200B);
    QString shown;
    shown.reserve(message.size() + message.size() / 8);
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        shown.append(c);
        const bool separator = c == u'/' || c == u'\\';
        // No break goes after the last character, before a space or between doubled separators:
        // "/a//b" gets one after its first and third slash only.
        if (separator && i + 1 < message.size() && !message.at(i + 1).isSpace() && message.at(i + 1) != u'/'
            && message.at(i + 1) != u'\\')
            shown.append(kZeroWidthSpace);
    }
    return shown;
}

}  // namespace

SnackBarHost::SnackBarHost(QWidget *window)
    : QWidget(window)
    , m_text(new QLabel(this))
    , m_action(new QPushButton(this))
    , m_close(new QPushButton(QStringLiteral("✕"), this))
{
    // of() finds the host by this name, so the two strings must stay the same.
    setObjectName(QStringLiteral("snackBarHost"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(tokens::space4, tokens::space3, tokens::space2, tokens::space3);
    makePlain(m_text)->setWordWrap(true);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_action);
    layout->addWidget(m_close);
    m_action->setFlat(true);
    m_close->setFlat(true);
    m_close->setToolTip(QStringLiteral("Dismiss"));
    connect(m_action, &QPushButton::clicked, this, &SnackBarHost::triggerAction);
    connect(m_close, &QPushButton::clicked, this, &SnackBarHost::dismiss);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::dismiss);
    if (window)
        window->installEventFilter(this);
    // An explicit hide keeps the bar from appearing along with its window when that is first
    // shown.
    hide();
}

SnackBarHost *SnackBarHost::of(const QWidget *w)
{
    if (!w)
        return nullptr;
    QWidget *top = w->window();
    return top ? top->findChild<SnackBarHost *>(QStringLiteral("snackBarHost")) : nullptr;
}

void SnackBarHost::show(const QString &message, std::chrono::milliseconds duration)
{
    present(message, {}, {}, int(duration.count()));
}

void SnackBarHost::showWithAction(const QString &message, const QString &actionLabel, std::function<void()> action)
{
    present(message, actionLabel, std::move(action), 0);
}

void SnackBarHost::present(const QString &message, const QString &actionLabel, std::function<void()> action,
                           int timeoutMs)
{
    // Kept apart from the label, whose text may hold added zero-width spaces, so that message()
    // returns exactly what the caller passed.
    m_message = message;
    m_text->setText(withPathBreaks(message));
    m_action->setText(actionLabel);
    m_action->setVisible(!actionLabel.isEmpty());
    m_close->setVisible(!actionLabel.isEmpty());
    m_onAction = std::move(action);
    // Stopped even when no new timeout follows: the timer of a plain bar would otherwise dismiss
    // the action bar that replaced it.
    m_timer.stop();
    m_duration = std::chrono::milliseconds(std::max(timeoutMs, 0));
    if (timeoutMs > 0)
        m_timer.start(timeoutMs);
    // Placed after the text and buttons are set, because the height comes from the size hint they
    // produce.
    place();
    // Qualified because this class's own show, which needs a message, hides the inherited one.
    QWidget::show();
    raise();
}

void SnackBarHost::dismiss()
{
    m_timer.stop();
    m_onAction = {};
    hide();
}

QString SnackBarHost::message() const
{
    return isShowing() ? m_message : QString();
}

QString SnackBarHost::actionLabel() const
{
    return isShowing() && m_action->isVisible() ? m_action->text() : QString();
}

bool SnackBarHost::isShowing() const
{
    // Asks whether the bar itself was hidden, so it stays true while the whole window is out of
    // sight.
    return !isHidden();
}

void SnackBarHost::triggerAction()
{
    // Taken out first because dismiss clears m_onAction. The action runs last, so a snack bar it
    // shows is not hidden again by this dismiss.
    auto action = std::exchange(m_onAction, {});
    dismiss();
    if (action)
        action();
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const int width = std::min(tokens::columnWide, window->width() - 2 * tokens::space4);
    resize(width, sizeHint().height());
    // Uses height() as set by the resize just above, so the two calls must keep this order.
    move((window->width() - width) / 2, window->height() - height() - tokens::space6);
}

void showSnackBar(const QWidget *w, const QString &message, std::chrono::milliseconds duration)
{
    if (auto *host = SnackBarHost::of(w))
        host->show(message, duration);
}

}  // namespace velmora
