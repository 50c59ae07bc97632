#pragma once

// "Edit provider": the name, for an Xtream source its connection limit, and for a playlist whose address
// lost its sign-in the address typed again.

#include "data/sources/iptv_provider.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace velmora {

class EditProviderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditProviderDialog(const IptvProvider &source, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QLineEdit *connectionsField() const { return m_connections; }
    [[nodiscard]] QLabel *nameProblem() const { return m_nameProblem; }
    [[nodiscard]] QLabel *connectionsProblem() const { return m_connectionsProblem; }
    [[nodiscard]] QLineEdit *addressField() const { return m_address; }
    [[nodiscard]] QLabel *addressProblem() const { return m_addressProblem; }

    // The edited copy; none when cancelled. Save closes only once every field passes.
    [[nodiscard]] static QCoro::Task<std::optional<IptvProvider>> ask(QWidget *parent, IptvProvider source);

private:
    [[nodiscard]] static QLabel *fieldProblemLine(QWidget *parent);
    // Shows each field's problem (with check false, clears them); whether every field passed.
    bool showProblems(bool check);

    QLineEdit *m_name;
    QLineEdit *m_connections = nullptr;
    QLabel *m_nameProblem = nullptr;
    QLabel *m_connectionsProblem = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_addressProblem = nullptr;
};

}  // namespace velmora
