#pragma once

// A modal bottom sheet over the routed pages: a scrim over the whole window and a panel at the bottom,
// a fraction of the window's height tall. The sheet ends once, with a result (close) or without one
// (Escape, a click on the scrim, dismiss, or the window going away).
//
//   auto *sheet = BottomSheet::open(this, content, {.heightFraction = 0.55, .dragHandle = true});
//   const QVariant picked = co_await sheet->result();   // invalid when dismissed
//   if (!self) co_return;

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ui/theme/theme_tokens.h"

#include <functional>
#include <vector>

namespace velmora {

struct SheetOptions
{
    double heightFraction = 0.5;
    // With a handle, dragging it up grows the sheet up to this fraction (and back down to heightFraction).
    bool dragHandle = false;
    double maxHeightFraction = 0.9;
    bool closeOnEscape = true;
    bool closeOnOutsideClick = true;
    // Wider windows centre the sheet at this width.
    int maxWidth = tokens::sheetMaxWidth;
};

class BottomSheet : public QWidget
{
    Q_OBJECT
public:
    // Shows content in a sheet over the window of anchor; the sheet owns content and deletes itself when
    // it ends.
    static BottomSheet *open(QWidget *anchor, QWidget *content, SheetOptions options = {});
    // The sheet that content is shown in, or nullptr.
    static BottomSheet *of(const QWidget *content);

    ~BottomSheet() override;

    void close(const QVariant &result);
    void dismiss();
    // Resolves when the sheet ends: the result, or an invalid QVariant when it ended without one.
    [[nodiscard]] QCoro::Task<QVariant> result();
    // Called once when the sheet ends, as an alternative to awaiting.
    void onFinished(std::function<void(const QVariant &)> callback);

    [[nodiscard]] QWidget *panel() const { return m_panel; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] int panelHeight() const;

Q_SIGNALS:
    void finished(const QVariant &result);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    BottomSheet(QWidget *host, QWidget *content, SheetOptions options);
    void finish(const QVariant &result);
    void place();
    void focusFirst();
    void keepFocusInside(QWidget *now);

    SheetOptions m_options;
    QWidget *m_panel;
    QWidget *m_handle = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    double m_fraction;
    int m_dragStartY = -1;
    double m_dragStartFraction = 0.0;
    bool m_finished = false;
    QMetaObject::Connection m_focusWatch;
    QVariant m_result;
    std::vector<std::function<void(const QVariant &)>> m_callbacks;
};

}  // namespace velmora
