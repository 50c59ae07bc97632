/*
 * Exercises sheets, dialogs, form state and state views in shown windows, and checks what the code
 * awaiting them receives. Most waiting tests have the same shape: take the task or queue a user
 * action first, then let runTask() turn the event loop until the answer is there. Several overlays
 * are destroyed unanswered on purpose, because their callers must still be resumed. Overlays are
 * deleted through the event queue, so flushDeletes() comes before a check that one is gone.
 */
#include "test_main.h"
#include "task_wait.h"
#include "ui/screens/player/api_key_dialog.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/form_state.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/state_view.h"

#include <QCoroTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// A window with a focusable page, as the routed shell has.
struct Window
{
    QWidget window;
    QPushButton *pageButton = new QPushButton(QStringLiteral("page"), &window);

    Window()
    {
        window.resize(800, 600);
        window.show();
        pageButton->setFocus();
    }
};

// Sheet content: a button that closes the sheet with a value.
QWidget *pickerContent(const QVariant &value)
{
    // Created without a parent; the sheet that receives it in open() takes it in.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *pick = new QPushButton(QStringLiteral("pick"), content);
    pick->setObjectName(QStringLiteral("pick"));
    layout->addWidget(pick);
    // The sheet is looked up at the time of the click, because the content is not in one yet when
    // this connection is made. Using content as the context ends the connection when it is
    // destroyed.
    QObject::connect(pick, &QPushButton::clicked, content, [content, value] { BottomSheet::of(content)->close(value); });
    return content;
}

void flushDeletes()
{
    // deleteLater() leaves an event that is handled once control returns to the event loop.
    // Sending those events here makes the deletions happen now, so a QPointer can be checked on
    // the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

namespace {

// Shared by the whole file and read at each run of the provider below, so a test sets it before
// the run it is meant for.
bool guideReachable = false;
inline const FutureProvider<QString> reachableGuideProvider([](Ref) -> QCoro::Task<QString> {
    // Suspending first makes the provider pass through its loading state before it gives a value
    // or an error.
    co_await QCoro::sleepFor(1ms);
    if (!guideReachable)
        throw Exception(QStringLiteral("guide server unreachable"));
    co_return QStringLiteral("Evening news");
});

}  // namespace

class TestKitOverlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetResultReachesTheAwaitingCaller()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The widget passed in is just the small page button, yet the heights below are measured
        // against the 600 pixel window: open() works from the window that the widget is in.
        QPointer<BottomSheet> sheet = BottomSheet::open(w.pageButton, pickerContent(42), {.heightFraction = 0.82});
        QCOMPARE(sheet->panelHeight(), int(600 * 0.82));
        // QRect::bottom() is the last row inside the rectangle, so 599 means that the panel
        // touches the lower edge of a window 600 high.
        QCOMPARE(sheet->panel()->geometry().bottom(), 599);
        auto *pick = sheet->findChild<QPushButton *>(QStringLiteral("pick"));
        QCOMPARE(QApplication::focusWidget(), pick);  // the sheet takes the focus
        // The task is taken before the sheet closes. It and the callback are two separate ways to
        // the same answer, and both have to receive 42.
        auto pending = sheet->result();
        QVariant fromCallback;
        sheet->onFinished([&](const QVariant &r) { fromCallback = r; });
        QTest::keyClick(pick, Qt::Key_Space);
        auto result = runTask(std::move(pending));
        QVERIFY(result.ok());
        QCOMPARE(result.value().toInt(), 42);
        QCOMPARE(fromCallback.toInt(), 42);
        QCOMPARE(QApplication::focusWidget(), w.pageButton);  // focus goes back where it was
        flushDeletes();
        QVERIFY(!sheet);
    }

    void sheetDismissal_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("Escape") << true << true;
        QTest::addRow("Escape refused") << false << true;
        QTest::addRow("click outside") << true << false;
        QTest::addRow("click outside refused") << false << false;
    }

    void sheetDismissal()
    {
        QFETCH(bool, allowed);
        QFETCH(bool, byEscape);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        SheetOptions options{.heightFraction = 0.55};
        // Just the way of closing under test is switched off. For "Escape refused", closeOnEscape
        // is false and closeOnOutsideClick stays true, so a sheet that mixes up the two options
        // fails.
        options.closeOnEscape = !byEscape || allowed;
        options.closeOnOutsideClick = byEscape || allowed;
        QPointer<BottomSheet> sheet = BottomSheet::open(&w.window, pickerContent(1), options);
        auto pending = sheet->result();
        // A click on the panel itself (not a control) never closes the sheet.
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(5, sheet->panel()->height() - 5));
        QVERIFY(!sheet->isFinished());
        // The outside click at (10, 10) lies above the panel, which at 0.55 of 600 takes the lower
        // 330 pixels and starts at about row 270.
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        // An allowed closing may already have deleted the sheet, so the null check has to come
        // before isFinished().
        QCOMPARE(sheet.isNull() || sheet->isFinished(), allowed);
        if (!allowed) {
            QVERIFY(sheet->isVisible());
            // A refused sheet is still open, and the pending task would have no answer to wait for
            // without this.
            sheet->dismiss();
        }
        auto result = runTask(std::move(pending));
        QVERIFY(result.ok());
        QVERIFY(!result.value().isValid());  // no result
    }

    void sheetKeepsFocusAndFollowsTheWindow()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QPointer<BottomSheet> sheet = BottomSheet::open(&w.window, pickerContent(1), {.heightFraction = 0.5});
        w.pageButton->setFocus(Qt::TabFocusReason);  // Tab or a click aimed at the page below
        // The page button asked for the focus, but it has to end up on a widget inside the sheet.
        QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        w.window.resize(800, 1000);
        // The fraction is applied again on a resize: half of 1000 is 500, where it was 300 before.
        QCOMPARE(sheet->panelHeight(), 500);
        QCOMPARE(sheet->geometry(), w.window.rect());
        // A sheet whose window goes away still answers its caller.
        auto pending = sheet->result();
        // The task was taken beforehand, so its caller is already waiting when the sheet is
        // destroyed, and it gets an invalid QVariant as for a dismissal.
        delete sheet.data();
        auto result = runTask(std::move(pending));
        QVERIFY(result.ok());
        QVERIFY(!result.value().isValid());
    }

    void dragHandleGrowsWithinItsBounds()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // In a window 600 high the panel starts at 0.5, which is 300, and may grow to 0.8, which
        // is 480.
        BottomSheet *sheet = BottomSheet::open(&w.window, pickerContent(1),
                                               {.heightFraction = 0.5, .dragHandle = true, .maxHeightFraction = 0.8});
        QWidget *handle = sheet->findChild<QWidget *>(QStringLiteral("bottomSheetHandle"));
        QVERIFY(handle);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(0, 60));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 60));
        // Dragging up by 60 adds 60 to the starting 300.
        QCOMPARE(sheet->panelHeight(), 360);
        // The centre is read again at each step, because these mouse positions are relative to the
        // handle, which has moved along with the panel.
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QTest::mouseMove(handle, handle->rect().center() - QPoint(0, 500));   // past the top bound
        QCOMPARE(sheet->panelHeight(), 480);
        QTest::mouseMove(handle, handle->rect().center() + QPoint(0, 900));   // past the bottom bound
        // The height the sheet was opened with is also its lower bound. Pulling further down
        // neither shrinks it nor, as checked after the release, closes it.
        QCOMPARE(sheet->panelHeight(), 300);
        QTest::mouseRelease(handle, Qt::LeftButton);
        QVERIFY(!sheet->isFinished());
        sheet->dismiss();
    }

    void confirmDialogKeys_data()
    {
        QTest::addColumn<bool>("enterConfirms");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");  // -1: still open
        QTest::addRow("Enter presses nothing") << false << int(Qt::Key_Return) << -1;
        QTest::addRow("keypad Enter presses nothing") << false << int(Qt::Key_Enter) << -1;
        QTest::addRow("Enter confirms when asked") << true << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::addRow("Escape cancels") << false << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::addRow("Escape cancels with Enter confirming") << true << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void confirmDialogKeys()
    {
        QFETCH(bool, enterConfirms);
        QFETCH(int, key);
        QFETCH(int, expected);
        // The title carries markup, so the label check at the end has something that a rich text
        // label would render.
        ConfirmDialog dialog({.title = QStringLiteral("Delete <b>all</b>?"), .confirmLabel = QStringLiteral("Delete"),
                              .destructive = true, .enterConfirms = enterConfirms});
        // Differs from QDialog::Rejected, which is 0, and from Accepted, which is 1, so it still
        // reads -1 when the key closed nothing.
        int finished = -1;
        connect(&dialog, &QDialog::finished, this, [&](int code) { finished = code; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Keys go to the focused widget as they would for a user, and to the dialog itself when
        // nothing has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(finished, expected);
        QCOMPARE(dialog.isVisible(), expected == -1);
        QCOMPARE(dialog.confirmButton()->property("tone").toString(), QStringLiteral("error"));
        QVERIFY(dialog.cancelButton()->isFlat());
        const auto labels = dialog.findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        for (const QLabel *label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void confirmDialogAnswersItsCaller_data()
    {
        QTest::addColumn<int>("action");  // 0 confirm, 1 cancel, 2 the dialog goes away
        QTest::addColumn<bool>("expected");
        QTest::addRow("confirmed") << 0 << true;
        QTest::addRow("cancelled") << 1 << false;
        QTest::addRow("dialog destroyed") << 2 << false;
    }

    void confirmDialogAnswersItsCaller()
    {
        QFETCH(int, action);
        QFETCH(bool, expected);
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        // Queued before ask(), because runTask() does not return until there is an answer. The
        // timer fires inside its event loop, when the dialog is already open.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = parent.findChild<ConfirmDialog *>();
            QVERIFY(dialog);
            // The page behind is dimmed whole while the dialog is open, and follows the window.
            auto *scrim = parent.findChild<QWidget *>(QStringLiteral("dialogScrim"));
            QVERIFY(scrim && scrim->isVisible());
            parent.resize(900, 700);
            // The geometry is in the parent's coordinates, so being equal to its rect means the
            // scrim covers it from corner to corner, at the new 900 by 700.
            QCOMPARE(scrim->geometry(), parent.rect());
            if (action == 2)
                delete dialog;
            else
                (action == 0 ? dialog->confirmButton() : dialog->cancelButton())->click();
        });
        auto answer = runTask(ConfirmDialog::ask(&parent, {.message = QStringLiteral("Sign out?")}), 10s);
        QVERIFY(answer.ok());
        // A dialog destroyed without an answer counts as a no, the same as a click on cancel.
        QCOMPARE(answer.value(), expected);
        flushDeletes();
        QVERIFY(!parent.findChild<ConfirmDialog *>());  // deleted on close
        QVERIFY(!parent.findChild<QWidget *>(QStringLiteral("dialogScrim")));
    }

    // A dialog awaited through the wait helper answers once: with its result, or as rejected when it goes
    // unanswered with its window, so its caller's coroutine is never left suspended.
    void waitedDialogAnswersOnce_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("expected");
        QTest::addRow("accepted") << true << int(QDialog::Accepted);
        QTest::addRow("its window deleted under it") << false << int(QDialog::Rejected);
    }

    void waitedDialogAnswersOnce()
    {
        QFETCH(bool, answered);
        QFETCH(int, expected);
        // On the heap, so that the timer can delete it while the dialog is being awaited. The
        // QPointer then turns null by itself.
        QPointer<QWidget> window = new QWidget;
        window->resize(800, 600);
        window->show();
        QPointer<QDialog> dialog = new QDialog(window);
        // Deleting the window takes its child dialog along, which leaves the wait without a result
        // of the dialog's own.
        QTimer::singleShot(0, this, [&] {
            if (answered)
                dialog->accept();
            else
                delete window.data();
        });
        auto code = runTask(openAndWait(dialog), 10s);
        QVERIFY(code.ok());
        QCOMPARE(code.value(), expected);
        flushDeletes();  // an answered dialog's own deletion answers nobody again
        QVERIFY(!dialog);
        // In the second case the pointer is already null and this does nothing.
        delete window.data();
    }

    // A dialog opened on its own (not through the confirm or wait helpers) dims the window the same way.
    void apiKeyDialogDimsTheWindowAndGivesTheKey()
    {
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        // Runs once runTask() turns the event loop, with the dialog open. It first checks the
        // scrim, then types and saves.
        QTimer::singleShot(0, this, [&] {
            auto *scrim = parent.findChild<QWidget *>(QStringLiteral("dialogScrim"));
            QVERIFY(scrim && scrim->isVisible());
            QCOMPARE(scrim->geometry(), parent.rect());
            auto *dialog = parent.findChild<QDialog *>(QStringLiteral("apiKeyDialog"));
            QVERIFY(dialog);
            // The blanks around the key must be gone from the answer, which is compared with "k3y"
            // below.
            dialog->findChild<QLineEdit *>(QStringLiteral("apiKeyField"))->setText(QStringLiteral("  k3y  "));
            dialog->findChild<QPushButton *>(QStringLiteral("apiKeySave"))->click();
        });
        auto key = runTask(ApiKeyDialog::ask(&parent), 10s);
        QVERIFY(key.ok());
        QCOMPARE(key.value(), std::optional<QString>(QStringLiteral("k3y")));
        flushDeletes();
        QVERIFY(!parent.findChild<QWidget *>(QStringLiteral("dialogScrim")));
    }

    void formStateDisablesWhileBusyAndShowsTheFailure()
    {
        QWidget form;
        auto *save = new QPushButton(QStringLiteral("Save"), &form);
        QLabel *error = FormState::makeErrorLine(&form);
        FormState state(error, {save});
        bool succeeded = false;
        // The lambda is called on the spot and its closure is gone at the end of the statement,
        // while the coroutine runs on. That works because it captures nothing; a capture would
        // dangle after the first suspension.
        state.run([]() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(20)); }(),
                  [&] { succeeded = true; });
        // Read directly after run(), so the form has to be busy before the event loop turns and a
        // second click could arrive.
        QVERIFY(state.isBusy());
        QVERIFY(!save->isEnabled());
        QVERIFY(waitUntil([&] { return !state.isBusy(); }));
        QVERIFY(save->isEnabled());
        QVERIFY(succeeded);
        QCOMPARE(state.error(), QString());

        state.run([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            // The message mixes markup with a password and a token. The markup has to stay as
            // literal text, while both credentials have to disappear from the error line.
            throw Exception(QStringLiteral("Connection refused <i>http://u:secret@h/x?token=abc</i>"));
        }());
        QVERIFY(waitUntil([&] { return !state.isBusy(); }));
        QVERIFY(state.error().startsWith(QStringLiteral("Connection refused <i>")));
        QVERIFY(!state.error().contains(QStringLiteral("secret")));
        QVERIFY(!state.error().contains(QStringLiteral("abc")));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QCOMPARE(error->objectName(), QStringLiteral("formError"));
        QVERIFY(save->isEnabled());

        // A form destroyed while its work runs is not touched afterwards.
        QWidget doomedForm;
        // Allocated separately so it can be deleted while the task still sleeps. The 30 ms wait
        // below outlasts the 10 ms sleep, so the late exception arrives after the state is gone.
        auto *doomed = new FormState(FormState::makeErrorLine(&doomedForm), {});
        doomed->run([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            throw Exception(QStringLiteral("late"));
        }());
        delete doomed;
        QTest::qWait(30);
    }

    void plainLabelNeverRendersMarkup()
    {
        QLabel *label = plainLabel(QStringLiteral("<img src=x><b>News</b>"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        label->setText(QStringLiteral("<a href='x'>link</a>"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Shown literally, the text has 20 characters against the 4 of "link", hence well over
        // three times the width. Rendered as a link it would be about as wide as the word alone.
        QVERIFY(label->sizeHint().width() > QLabel(QStringLiteral("link")).sizeHint().width() * 3);
        // The label was created without a parent, so nothing else deletes it.
        delete label;
    }

    void stateViewFollowsTheValue()
    {
        auto *content = new QLabel(QStringLiteral("channels"));
        int retries = 0;
        StateView view(content, StateView::Skeleton::List, [&] { ++retries; });
        view.setErrorPrefix(QStringLiteral("Could not load channels: "));
        view.resize(400, 300);
        view.show();
        // Loading is the state before a value has been shown, with the content kept hidden.
        QCOMPARE(view.status(), AsyncStatus::Loading);
        QVERIFY(!content->isVisible());
        view.showValue(AsyncValue<int>::error(std::make_exception_ptr(Exception(QStringLiteral("<b>timed out</b>")))));
        // The prefix goes in front of the exception's message, and the tags in that message are
        // kept as plain characters.
        QCOMPARE(view.errorText(), QStringLiteral("Could not load channels: <b>timed out</b>"));
        QVERIFY(view.retryButton()->isVisible());
        view.retryButton()->click();
        QCOMPARE(retries, 1);
        view.showValue(AsyncValue<int>::loading());
        QVERIFY(!view.retryButton()->isVisible());
        view.showValue(AsyncValue<int>::data(3));
        QVERIFY(content->isVisible());
        QCOMPARE(view.errorText(), QString());

        // Made without a retry callback, so even an error brings up no retry button.
        StateView noRetry(new QWidget, StateView::Skeleton::None);
        noRetry.show();
        noRetry.showError(QStringLiteral("failed"));
        QVERIFY(!noRetry.retryButton()->isVisible());
    }

    void boundStateViewRetriesItsProvider()
    {
        ProviderContainer container({}, RetryPolicy{0, 1ms, 1ms});
        // Declared after the container and before the view, so destruction runs from the view
        // through the watch to the container.
        Watch watch(container);
        guideReachable = false;
        auto *content = new QLabel;
        // No retry callback is given here, yet the button appears after the failure: bind()
        // supplies the retry, which runs the provider again.
        StateView view(content, StateView::Skeleton::List);
        view.resize(400, 300);
        view.show();
        QStringList shown;
        view.bind(watch, reachableGuideProvider, [&](const QString &title) { shown << title; });
        QTRY_COMPARE(view.status(), AsyncStatus::Error);
        QCOMPARE(view.errorText(), QStringLiteral("guide server unreachable"));
        QVERIFY(view.retryButton()->isVisible());
        // The callback is for data alone, so the failed run must not have called it.
        QVERIFY(shown.isEmpty());

        // Set before the click, because the new run of the provider reads the flag after its short
        // sleep.
        guideReachable = true;
        view.retryButton()->click();
        QTRY_COMPARE(view.status(), AsyncStatus::Data);
        QVERIFY(content->isVisible());
        // One entry shows that the callback ran once for the successful run.
        QCOMPARE(shown, QStringList{QStringLiteral("Evening news")});
    }
};

VELMORA_TEST_MAIN(TestKitOverlays)
#include "tst_kit_overlays.moc"
