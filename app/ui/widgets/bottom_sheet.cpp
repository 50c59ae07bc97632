/*
 * Shows content in a panel at the lower edge of a scrim laid over the host window, and reports one
 * result when it ends. open() builds and shows the sheet before it places the focus; close() and
 * dismiss() both end in finish(), which hides the sheet, gives the focus back, reports and
 * schedules deletion. If the sheet is destroyed first, the destructor reports instead, and
 * m_finished keeps the two from both doing so. Dragging the handle and resizing the host both end
 * in place(), which derives the geometry from m_fraction.
 */
#include "ui/widgets/bottom_sheet.h"

#include "ui/theme/theme_tokens.h"
#include "platform/callback_awaiter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace velmora {

namespace {

bool isInside(const QWidget *w, const QWidget *container)
{
    // isAncestorOf() is false for the widget itself, hence the separate comparison.
    return w && (w == container || container->isAncestorOf(w));
}

}  // namespace

BottomSheet *BottomSheet::open(QWidget *anchor, QWidget *content, SheetOptions options)
{
    QWidget *host = anchor ? anchor->window() : nullptr;
    auto *sheet = new BottomSheet(host, content, options);
    sheet->show();
    sheet->raise();
    // Content whose focus proxy names its first focus (a search field) starts there.
    QWidget *chosen = content->focusProxy();
    if (chosen && chosen->isVisibleTo(sheet) && chosen->isEnabled())
        chosen->setFocus(Qt::PopupFocusReason);
    else
        sheet->focusFirst();
    return sheet;
}

// Works from inside the content because the constructor moves the content under m_panel, so the
// parent chain leads to the sheet. The search starts at the parent: a sheet passed in is not its
// own answer.
BottomSheet *BottomSheet::of(const QWidget *content)
{
    for (QWidget *w = content ? content->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *sheet = qobject_cast<BottomSheet *>(w))
            return sheet;
    return nullptr;
}

// The focused widget is recorded here, before open() moves the focus, so that finish() can return
// to it.
BottomSheet::BottomSheet(QWidget *host, QWidget *content, SheetOptions options)
    : QWidget(host)
    , m_options(options)
    , m_panel(new QWidget(this))
    , m_content(content)
    , m_focusBefore(QApplication::focusWidget())
    , m_fraction(std::clamp(options.heightFraction, 0.05, 1.0))
{
    setObjectName(QStringLiteral("sheetScrim"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The upper limit can't fall below the opening height: with 0.6 to open and a maximum of 0.4,
    // the maximum becomes 0.6 and the handle has no room to move.
    m_options.maxHeightFraction = std::clamp(m_options.maxHeightFraction, m_fraction, 1.0);
    m_panel->setObjectName(QStringLiteral("bottomSheet"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_options.dragHandle) {
        m_handle = new QWidget(m_panel);
        m_handle->setObjectName(QStringLiteral("bottomSheetHandle"));
        m_handle->setFixedHeight(tokens::sheetHandleArea);
        m_handle->setCursor(Qt::SizeVerCursor);
        auto *gripRow = new QVBoxLayout(m_handle);
        gripRow->setContentsMargins(0, 0, 0, 0);
        auto *grip = new QWidget(m_handle);
        grip->setObjectName(QStringLiteral("bottomSheetGrip"));
        grip->setAttribute(Qt::WA_StyledBackground);
        // Presses on the grip must reach m_handle, where the event filter does the dragging.
        grip->setAttribute(Qt::WA_TransparentForMouseEvents);
        grip->setFixedSize(tokens::sheetHandleWidth, tokens::sheetHandleHeight);
        gripRow->addWidget(grip, 0, Qt::AlignCenter);
        m_handle->installEventFilter(this);
        layout->addWidget(m_handle);
    }
    if (content) {
        content->setParent(m_panel);
        layout->addWidget(content, 1);
    }
    // The sheet is in no layout of the host, so it follows the host's size through this filter.
    if (host)
        host->installEventFilter(this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { keepFocusInside(now); });
    place();
}

BottomSheet::~BottomSheet()
{
    // The QWidget destructor deletes the children after this one has run, and moving focus off them fires
    // focusChanged: the handler must be gone by then.
    disconnect(m_focusWatch);
    // Awaiting callers must never hang on a sheet whose window went away.
    if (!m_finished) {
        m_finished = true;
        // finish() has not run here, so listeners get m_result as it stands, without a chosen
        // result.
        Q_EMIT finished(m_result);
        for (const auto &callback : m_callbacks)
            callback(m_result);
    }
}

void BottomSheet::close(const QVariant &result)
{
    finish(result);
}

void BottomSheet::dismiss()
{
    finish(QVariant());
}

void BottomSheet::finish(const QVariant &result)
{
    // The first result wins; a second close() or a dismiss() from a callback does nothing.
    if (m_finished)
        return;
    // Set before hide() and the focus change below, because keepFocusInside() would otherwise pull
    // the focus back into the sheet.
    m_finished = true;
    m_result = result;
    hide();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    // A listener may delete the sheet. The callbacks therefore run from a local list, and the
    // guarded pointer tells whether there is still a sheet to delete.
    const QPointer<BottomSheet> self(this);
    const auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    Q_EMIT finished(result);
    for (const auto &callback : callbacks)
        callback(result);
    if (self)
        deleteLater();
}

QCoro::Task<QVariant> BottomSheet::result()
{
    if (m_finished) {
        // A copy: GCC 12 may move from a member named in co_return, and the result can be asked for again.
        const QVariant finished = m_result;
        co_return finished;
    }
    // The coroutine resumes from the same callback list that finish() and the destructor run
    // through, so it ends either way.
    CallbackAwaiter<QVariant> ended([this](std::function<void(QVariant)> done) {
        m_callbacks.push_back([done](const QVariant &result) { done(result); });
    });
    const QVariant result = co_await ended;
    co_return result;
}

void BottomSheet::onFinished(std::function<void(const QVariant &)> callback)
{
    // A late caller is served at once, since the list has already been run and would not be run
    // again.
    if (m_finished)
        callback(m_result);
    else
        m_callbacks.push_back(std::move(callback));
}

int BottomSheet::panelHeight() const
{
    return m_panel->height();
}

void BottomSheet::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    // A host 800 high at fraction 0.5 gives 400; the minimum of 24 keeps the handle's strip
    // reachable in a very low window.
    const int height = std::max(tokens::sheetHandleArea, int(host->height() * m_fraction));
    const int width = std::min(host->width(), m_options.maxWidth);
    // Centred and resting on the lower edge: a host 1000 wide with a maxWidth of 720 puts the
    // panel at x = 140.
    m_panel->setGeometry((host->width() - width) / 2, host->height() - height, width, height);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_handle && parentWidget()) {
        // Keeps the division below defined when the host has no height.
        const int hostHeight = std::max(1, parentWidget()->height());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates, because the handle moves with the panel during the drag and a
            // local position would shift along with it.
            m_dragStartY = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
            m_dragStartFraction = m_fraction;
            return true;
        case QEvent::MouseMove:
            if (m_dragStartY >= 0) {
                const int dy = int(static_cast<QMouseEvent *>(event)->globalPosition().y()) - m_dragStartY;
                // Measured from the start of the drag, so rounding doesn't add up. Upward movement
                // is negative and enlarges the panel: from 0.5 in a host 800 high, dy = -80 gives
                // 0.6.
                m_fraction = std::clamp(m_dragStartFraction - double(dy) / hostHeight, m_options.heightFraction,
                                        m_options.maxHeightFraction);
                place();
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_dragStartY = -1;
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Accepted even when the click doesn't close the sheet, so it is not passed on to the host.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_options.closeOnOutsideClick)
        dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Taken also when closeOnEscape is off, so the key doesn't travel on to the page below.
        event->accept();
        if (m_options.closeOnEscape)
            dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    // The scrim comes from the global style sheet, which a plain QWidget subclass only draws this way.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

bool BottomSheet::event(QEvent *event)
{
    // Escape belongs to the sheet while it is open, not to a shortcut of the page below.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press, which
        // keyPressEvent() then handles.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void BottomSheet::focusFirst()
{
    // The focus chain runs through the whole window, so the walk ends at the first widget outside
    // the panel.
    for (QWidget *w = m_panel->nextInFocusChain(); w && w != m_panel && isInside(w, m_panel); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // With nothing focusable inside, the sheet itself takes the focus and so still receives
    // Escape.
    setFocus(Qt::PopupFocusReason);
}

// Modal: Tab or a click never hands the focus to the page below.
void BottomSheet::keepFocusInside(QWidget *now)
{
    // Focus in another window, such as a dialog opened from the sheet, is left alone, and so is a
    // null widget, when nothing has the focus.
    if (m_finished || !isVisible() || !now || isInside(now, this) || now->window() != window())
        return;
    focusFirst();
}

}  // namespace velmora
