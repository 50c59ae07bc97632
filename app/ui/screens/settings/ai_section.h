#pragma once

// The "AI" tab: the OpenAI key and the three feature switches, saved whole through the AI settings'
// notifier. The key field is filled from the saved key once; what the user types stays until saved, and
// only a saved key enables the switches. The key is never logged or shown in a message.

#include "data/ai/ai_settings.h"
#include "platform/state/watch.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QAction;

#include <functional>

namespace velmora {

class SettingsList;
class ToggleSwitch;

class AiSection : public QWidget
{
    Q_OBJECT
public:
    explicit AiSection(ProviderContainer &container, QWidget *parent = nullptr);

    void saveKey();

    [[nodiscard]] QLineEdit *keyField() const { return m_key; }
    [[nodiscard]] QAction *revealAction() const { return m_reveal; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] ToggleSwitch *imagesSwitch() const { return m_images; }
    [[nodiscard]] ToggleSwitch *textSwitch() const { return m_text; }
    [[nodiscard]] ToggleSwitch *embeddingsSwitch() const { return m_embeddings; }

private:
    void showSettings(const AiSettings &saved);
    void setObscured(bool obscured);
    void saveRecord(AiSettings settings, QString confirmation = {});
    ToggleSwitch *addSwitch(SettingsList *list, const QString &title, const QString &subtitle,
                            std::function<AiSettings(const AiSettings &, bool)> change);

    Watch m_watch;
    AiSettings m_saved;
    QLineEdit *m_key;
    QAction *m_reveal;
    QPushButton *m_save;
    ToggleSwitch *m_images = nullptr;
    ToggleSwitch *m_text = nullptr;
    ToggleSwitch *m_embeddings = nullptr;
    bool m_obscured = true;
    bool m_filled = false;
};

}  // namespace velmora
