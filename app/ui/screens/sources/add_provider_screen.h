#pragma once

// "/add": one form per source kind; each checks its input, talks to the source where the kind needs it,
// adds one record and closes the page. Each tab has its own error line; one save runs at a time. The
// playlist check of the M3U form stops when the user leaves the page or the tab, and then adds nothing.

#include "data/sources/providers_notifier.h"
#include "platform/net/cancel_token.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QHash>
#include <QPointer>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class FormState;

class AddProviderScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    explicit AddProviderScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~AddProviderScreen() override;

    void dispose() override;
    void setCovered(bool covered) override;

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    // A field by its tab ("xtream", "m3u", "emby", "jellyfin", "plex") and label, for tests and the shots.
    [[nodiscard]] QLineEdit *field(const QString &tab, const QString &label) const;
    [[nodiscard]] QPushButton *saveButton(const QString &tab) const;
    // The form of a tab ("emby" also runs Emby Connect).
    [[nodiscard]] FormState *form(const QString &tab) const;
    [[nodiscard]] bool isBusy() const;
    [[nodiscard]] QPushButton *embyConnectButton() const { return m_connect; }

private:
    struct FieldSpec
    {
        QString label;
        QString start;
        QString hint;
        bool obscured = false;
    };
    void addTab(const QString &key, const QString &title, const QList<FieldSpec> &fields, const QString &button,
                const QString &note = {}, QWidget *header = nullptr);
    [[nodiscard]] QWidget *embyConnectCard();
    void startEmbyConnect();
    static QCoro::Task<> embyConnect(QPointer<AddProviderScreen> self);
    void save(const QString &tab);
    [[nodiscard]] QString text(const QString &tab, const QString &label) const;

    // Each save reads the form before its first await and never touches the page after it: a save may
    // end after the page closed, and its record stays added.
    [[nodiscard]] QCoro::Task<> saveXtream();
    // Sets added false when the user left before the check ended.
    [[nodiscard]] QCoro::Task<> saveM3u(std::shared_ptr<bool> added);
    [[nodiscard]] QCoro::Task<> saveMediaServer(QString tab);
    // Sets added false when the page went or the picker was dismissed.
    [[nodiscard]] QCoro::Task<> savePlex(std::shared_ptr<bool> added);

    Watch m_watch;
    QTabWidget *m_tabs;
    QHash<QString, FormState *> m_forms;  // by tab
    QHash<QString, QLineEdit *> m_fields;  // "tab/label"
    QHash<QString, QPushButton *> m_saveButtons;
    QHash<QString, QLabel *> m_errorLines;  // by tab
    QPushButton *m_connect = nullptr;
    CancelToken m_playlistCheck;
};

}  // namespace velmora
