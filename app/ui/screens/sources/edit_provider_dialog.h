#pragma once

// "Edit provider": the name, and for an Xtream source its connection limit.

#include "data/sources/iptv_provider.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLineEdit;

namespace velmora {

class EditProviderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditProviderDialog(const IptvProvider &source, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QLineEdit *connectionsField() const { return m_connections; }

    // The edited copy; none when cancelled or saved with an empty name.
    [[nodiscard]] static QCoro::Task<std::optional<IptvProvider>> ask(QWidget *parent, IptvProvider source);

private:
    QLineEdit *m_name;
    QLineEdit *m_connections = nullptr;
};

}  // namespace velmora
