#pragma once

// Shows a file in its folder through the desktop (the file manager opens with the file selected), so the
// user decides what to do with it; nothing here opens or runs the file itself.

#include <QCoroTask>
#include <QString>

#include <memory>

namespace velmora {

class FileReveal
{
public:
    virtual ~FileReveal() = default;
    // Fails with the desktop's message when neither the file manager nor the folder could be shown.
    [[nodiscard]] virtual QCoro::Task<> reveal(QString filePath) = 0;

    // The freedesktop file manager interface, else the folder opened by the desktop.
    [[nodiscard]] static std::shared_ptr<FileReveal> system();
};

}  // namespace velmora
