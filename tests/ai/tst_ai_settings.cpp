#include "test_main.h"
#include "container_builder.h"
#include "data/ai/ai_repo.h"
#include "data/ai/ai_settings_notifier.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

std::unique_ptr<ProviderContainer> containerWith(const ContainerBuilder &setup, const QString &defaultKey = {})
{
    return setup.build({aiServiceConfigProvider.overrideWithValue(AiServiceConfig{QStringLiteral("http://127.0.0.1:1"), defaultKey})});
}

AiSettings settingsOf(ProviderContainer &c)
{
    auto r = runTask(c.readAsync(aiSettingsProvider));
    if (!r.ok())
        qFatal("%s", qPrintable(r.message()));
    return r.value();
}

std::optional<QString> credential(const ContainerBuilder &setup)
{
    auto r = runTask(setup.credentials()->read(kAiKeyName));
    return r.ok() ? r.value() : std::nullopt;
}

}  // namespace

class TestAiSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyFromPreferencesMovesToCredentials()
    {
        ContainerBuilder setup;
        setup.prefs()->setString(QStringLiteral("openai_api_key"), QStringLiteral("sk-old"));
        setup.prefs()->setBool(QStringLiteral("ai_enable_text"), false);
        auto c = containerWith(setup);
        const AiSettings s = settingsOf(*c);
        QCOMPARE(s.apiKey, QStringLiteral("sk-old"));
        QVERIFY(!s.enableText && s.enableImages && s.enableEmbeddings);
        QVERIFY(!setup.prefs()->contains(QStringLiteral("openai_api_key")));
        QCOMPARE(credential(setup), std::optional<QString>(QStringLiteral("sk-old")));
    }

    void defaultKeyOnlyWhenNoneStored_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("configured");
        QTest::newRow("none stored") << std::optional<QString>() << QStringLiteral("sk-build") << true;
        QTest::newRow("blanks stay") << std::optional<QString>(QStringLiteral("  ")) << QStringLiteral("  ") << false;
        QTest::newRow("user key") << std::optional<QString>(QStringLiteral("sk-user")) << QStringLiteral("sk-user") << true;
    }
    void defaultKeyOnlyWhenNoneStored()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, expected);
        QFETCH(bool, configured);
        ContainerBuilder setup;
        if (stored)
            QVERIFY(runTask(setup.credentials()->write(kAiKeyName, *stored)).ok());
        auto c = containerWith(setup, QStringLiteral("sk-build"));
        const AiSettings s = settingsOf(*c);
        QCOMPARE(s.apiKey, expected);
        QCOMPARE(s.configured(), configured);
    }

    void saveWritesAndRebuildsTheRepo()
    {
        ContainerBuilder setup;
        auto c = containerWith(setup);
        auto before = runTask(c->readAsync(aiRepoProvider));
        QVERIFY(before.ok());
        QVERIFY(!before.value()->settings().configured());
        const AiSettings next{QStringLiteral("sk-new"), false, true, false};
        QVERIFY(runTask(c->notifier(aiSettingsProvider)->save(next)).ok());
        QCOMPARE(credential(setup), std::optional<QString>(QStringLiteral("sk-new")));
        QCOMPARE(setup.prefs()->getBool(QStringLiteral("ai_enable_images")), std::optional<bool>(false));
        QCOMPARE(setup.prefs()->getBool(QStringLiteral("ai_enable_embeds")), std::optional<bool>(false));
        auto after = runTask(c->readAsync(aiRepoProvider));
        QVERIFY(after.ok());
        QCOMPARE(after.value()->settings(), next);

        QVERIFY(runTask(c->notifier(aiSettingsProvider)->save(next.copyWith(QString()))).ok());
        QCOMPARE(credential(setup), std::nullopt);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestAiSettings)
#include "tst_ai_settings.moc"
