#pragma once

// The hub's two AI texts: "Tonight's pick" and the one-line blurb under "Latest Movies". Each asks the AI
// service at most once in its lifetime, and never without a key or with the text features off; it shows
// nothing while waiting, on a failure or without an answer.

#include "platform/state/watch.h"
#include "ui/screens/home/hub_derivations.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace velmora {

class AiRepo;

class AiAnswerView : public QWidget
{
    Q_OBJECT
public:
    [[nodiscard]] bool hasAsked() const { return m_asked; }
    [[nodiscard]] const std::optional<QString> &answer() const { return m_answer; }

protected:
    using Ask = std::function<QCoro::Task<std::optional<QString>>(std::shared_ptr<AiRepo>)>;
    // textName: the object name of the answer's label.
    AiAnswerView(ProviderContainer &container, const QString &textName, QWidget *parent);
    // The question of this rebuild (none: nothing to ask yet); only the first one asked is ever sent.
    void offer(Ask ask);
    // The answer's label, plain text and wrapped; the view lays it out.
    [[nodiscard]] QLabel *answerLabel() const { return m_text; }
    // Puts the answer in its label and shows the view.
    virtual void showAnswer(const QString &text);

private:
    void askIfOpen();
    static QCoro::Task<> run(QPointer<AiAnswerView> self, Ask ask, std::shared_ptr<AiRepo> repo);

    QLabel *m_text;
    Watch m_watch;
    std::shared_ptr<AiRepo> m_repo;
    Ask m_pending;
    bool m_asked = false;
    std::optional<QString> m_answer;
};

class AiTonightCard : public AiAnswerView
{
    Q_OBJECT
public:
    explicit AiTonightCard(ProviderContainer &container, QWidget *parent = nullptr);
    void setInputs(const std::optional<TonightInputs> &inputs);
};

class AiBlurb : public AiAnswerView
{
    Q_OBJECT
public:
    explicit AiBlurb(ProviderContainer &container, QWidget *parent = nullptr);
    void setInputs(const std::optional<BlurbInputs> &inputs);

protected:
    // The whole text also as the tooltip: the label shows two lines at most.
    void showAnswer(const QString &text) override;
};

}  // namespace velmora
