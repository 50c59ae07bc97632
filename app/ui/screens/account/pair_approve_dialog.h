#pragma once

// The approving side of signing in with a phone: a pairing link brought a code here; the dialog names the
// device that asks (as the server labels it), shows the code to compare with the other screen, and on
// "Approve" hands this account's sign-in to that device. Neither a click outside nor Escape closes it:
// only "Cancel" and, after the approval, "Done".

#include "platform/state/watch.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

class LineIconLabel;
class Spinner;

class PairApproveDialog : public QDialog
{
    Q_OBJECT
public:
    // knownLabel: the asking device's label as the server already gave it; none looks it up.
    PairApproveDialog(ProviderContainer &container, QString code, QWidget *parent = nullptr,
                      std::optional<QString> knownLabel = std::nullopt);
    ~PairApproveDialog() override;

    void approve();

    [[nodiscard]] const QString &code() const { return m_code; }
    [[nodiscard]] const QString &deviceLabel() const { return m_deviceLabel; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool isApproving() const { return m_approving; }
    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] QPushButton *approveButton() const { return m_approve; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton *doneButton() const { return m_doneButton; }

public Q_SLOTS:
    // Escape lands here: only the dialog's own buttons close it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    [[nodiscard]] QWidget *buildAsking();
    [[nodiscard]] QWidget *buildDone();
    void showLabel(const QString &label);
    void setApproving(bool approving);
    void finishApproval(const QString &failure);
    void closeForGood();
    static QCoro::Task<> lookupDevice(QPointer<PairApproveDialog> self, ProviderContainer &container, QString code);
    static QCoro::Task<> approveWith(QPointer<PairApproveDialog> self, ProviderContainer &container, QString code);

    Watch m_watch;
    QString m_code;
    QString m_deviceLabel;
    bool m_approving = false;
    bool m_done = false;
    bool m_closing = false;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_approve = nullptr;
    Spinner *m_spinner = nullptr;
    QPushButton *m_doneButton = nullptr;
};

// Opens the dialog for code (upper case) over context's window; completes when it has closed, whatever
// the outcome. knownLabel as for the dialog.
[[nodiscard]] QCoro::Task<> showPairApproveDialog(QWidget *context, ProviderContainer &container, QString code,
                                                  std::optional<QString> knownLabel = std::nullopt);

}  // namespace velmora
