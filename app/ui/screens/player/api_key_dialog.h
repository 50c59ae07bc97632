#pragma once

// "OpenSubtitles API key": one password field and "Cancel" / "Save". The key never shows on screen.

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLineEdit;

namespace velmora {

class ApiKeyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ApiKeyDialog(QWidget *parent = nullptr);

    // The trimmed key after "Save"; none after "Cancel", another way of closing, or a blank key.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> ask(QWidget *parent);

    [[nodiscard]] QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field;
};

}  // namespace velmora
