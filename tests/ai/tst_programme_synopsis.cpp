#include "test_main.h"
#include "container_builder.h"
#include "data/ai/ai_settings_notifier.h"
#include "fake_ai_server.h"
#include "fake_sync_repo.h"
#include "task_wait.h"
#include "ui/screens/guide/programme_sheet.h"

#include <QLabel>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

struct SheetFixture
{
    FakeAiServer ai;
    std::shared_ptr<FakeSyncRepo> sync = std::make_shared<FakeSyncRepo>();
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;

    explicit SheetFixture(const QString &key)
    {
        sync->signedIn = false;
        setup.withSync(sync);
        if (!key.isEmpty())
            QVERIFY(runTask(setup.credentials()->write(kAiKeyName, key)).ok());
        container = setup.build({aiServiceConfigProvider.overrideWithValue(AiServiceConfig{ai.url(), {}})});
    }
    std::unique_ptr<ProgrammeSheet> open(std::optional<QString> desc = std::nullopt) const
    {
        ProgrammeSheetInput input;
        input.channel.id = QStringLiteral("c1");
        input.channel.name = QStringLiteral("Northwind News");
        input.programme.title = QStringLiteral("Morning Briefing");
        input.programme.start = QDateTime::currentDateTime().addSecs(3600);
        input.programme.stop = input.programme.start.addSecs(1800);
        input.programme.desc = std::move(desc);
        return std::make_unique<ProgrammeSheet>(*container, nullptr, input, ProgrammeSheetActions{});
    }
    static QLabel *blurbOf(const ProgrammeSheet &sheet) { return sheet.findChild<QLabel *>(QStringLiteral("programmeBlurb")); }
};

}  // namespace

class TestProgrammeSynopsis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void synopsisWithoutDescription()
    {
        SheetFixture f(QStringLiteral("sk-test"));
        f.ai.setChatReply(QStringLiteral("The day's headlines."));
        auto sheet = f.open();
        QTRY_COMPARE(sheet->blurb(), QStringLiteral("✦  The day's headlines."));
        QVERIFY(!SheetFixture::blurbOf(*sheet)->isHidden());
        // A second opening answers from the synopsis cache.
        auto again = f.open();
        QTRY_COMPARE(again->blurb(), QStringLiteral("✦  The day's headlines."));
        QCOMPARE(f.ai.chatRequests(), 1);
        // A description of its own needs no synopsis.
        auto described = f.open(QStringLiteral("What is on"));
        QCOMPARE(described->blurb(), QStringLiteral("What is on"));
        QCOMPARE(f.ai.chatRequests(), 1);
    }

    void failedSynopsisKeepsWaitingLine()
    {
        SheetFixture f(QStringLiteral("sk-test"));
        f.ai.on("POST", QStringLiteral("/v1/chat/completions"), FakeReply::withStatus(500));
        auto sheet = f.open();
        QTRY_COMPARE(f.ai.chatRequests(), 1);
        QTest::qWait(50);
        QCOMPARE(sheet->blurb(), QStringLiteral("Generating description…"));
    }

    void noKeyShowsNothing()
    {
        SheetFixture f({});
        auto sheet = f.open();
        QTest::qWait(50);
        QVERIFY(SheetFixture::blurbOf(*sheet)->isHidden());
        QCOMPARE(f.ai.requests().size(), 0);
    }
};

VELMORA_TEST_MAIN(TestProgrammeSynopsis)
#include "tst_programme_synopsis.moc"
