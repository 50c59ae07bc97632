// The OpenSubtitles search panel over a fake service: hits shown in order, a failure shown while the old
// hits stay, the latest of two overlapping searches winning, a pick whose link is not a web link, refused
// in the panel's error line, and a found subtitle on a player page that stays picked whatever subtitle
// language is stored, until the next channel, where the stored one chooses again.

#include "test_main.h"
#include "container_builder.h"
#include "data/player/player_outside_areas.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/store/pref_keys.h"
#include "fake_open_subtitles_server.h"
#include "platform/media/media_player.h"
#include "task_wait.h"
#include "test_paths.h"
#include "ui/screens/player/open_subtitles_panel.h"
#include "ui/screens/player/player_screen.h"
#include "ui/widgets/bottom_sheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

struct PanelRig
{
    FakeOpenSubtitlesServer service;
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    QStringList picked;
    std::unique_ptr<OpenSubtitlesPanel> panel;

    PanelRig()
    {
        setup.prefs()->setString(prefkeys::openSubtitlesBaseUrl.text(), service.baseUrl());
        setup.credentials()->put(QStringLiteral("opensubs_api_key"), QStringLiteral("os-key"));
        container = setup.build();
        panel = std::make_unique<OpenSubtitlesPanel>(*container, QStringLiteral(" The Film "), [this](QString link) {
            return record(link);
        });
    }

    QCoro::Task<> record(QString link)
    {
        picked.append(link);
        co_return;
    }

    bool search()
    {
        QSignalSpy done(panel.get(), &OpenSubtitlesPanel::searchFinished);
        panel->searchButton()->click();
        return done.wait(5000);
    }
};

// Every channel plays the clip with English and French audio and an English subtitle.
class ClipWithTracks : public PlayerDownloads
{
public:
    QCoro::Task<std::optional<QString>> localPath(QString) override
    {
        std::optional<QString> path = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/tracks.mkv");
        co_return path;
    }
};

Channel liveChannel(int number)
{
    Channel c;
    c.id = QStringLiteral("A:live:%1").arg(number);
    c.providerId = QStringLiteral("A");
    c.name = QStringLiteral("Clip %1").arg(number);
    c.url = QStringLiteral("http://127.0.0.1:9/nothing");
    return c;
}

const QByteArray kFoundSubtitle = "1\n00:00:00,000 --> 00:00:30,000\nFound\n";

}  // namespace

class TestOpenSubtitlesPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }

    void showsHitsThenKeepsThemOnFailure()
    {
        PanelRig rig;
        rig.service.addHit(FakeOpenSubtitlesServer::hit(1, QStringLiteral("de"), QStringLiteral("Film.DE")));
        rig.panel->languageMenu()->setCurrentIndex(3);
        QVERIFY(rig.search());
        QCOMPARE(rig.service.server().last().queryValue(QStringLiteral("query")), QStringLiteral("The Film"));
        QCOMPARE(rig.service.server().last().queryValue(QStringLiteral("languages")), QStringLiteral("de"));
        QCOMPARE(rig.panel->resultsList()->count(), 1);
        QVERIFY(rig.panel->searchButton()->isEnabled());

        rig.service.server().on("GET", QStringLiteral("/api/v1/subtitles"), FakeReply::withStatus(429));
        QVERIFY(rig.search());
        QVERIFY(!rig.panel->errorText().isEmpty());
        QCOMPARE(rig.panel->resultsList()->count(), 1);
        QVERIFY(!rig.panel->isLoading());
    }

    void latestOfOverlappingSearchesWins()
    {
        PanelRig rig;
        rig.service.server().on("GET", QStringLiteral("/api/v1/subtitles"), [](const CapturedRequest &request) {
            const bool slow = request.queryValue(QStringLiteral("query")) == QLatin1String("old");
            QJsonObject attributes = FakeOpenSubtitlesServer::hit(slow ? 1 : 2, QStringLiteral("en"),
                                                                  request.queryValue(QStringLiteral("query")));
            FakeReply reply = FakeReply::json(QJsonObject{
                {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("attributes"), attributes}}}}});
            return slow ? reply.after(400ms) : reply;
        });
        QSignalSpy done(rig.panel.get(), &OpenSubtitlesPanel::searchFinished);
        rig.panel->queryField()->setText(QStringLiteral("old"));
        rig.panel->startSearch();
        rig.panel->queryField()->setText(QStringLiteral("new"));
        rig.panel->startSearch();
        QVERIFY(done.wait(5000));
        QTest::qWait(600);
        QCOMPARE(done.size(), 1);
        QCOMPARE(rig.panel->results().size(), 1);
        QCOMPARE(rig.panel->results().first().release, QStringLiteral("new"));
    }

    void pickHandsOverOnlyWebLinks()
    {
        PanelRig rig;
        rig.service.addHit(FakeOpenSubtitlesServer::hit(5, QStringLiteral("en"), QStringLiteral("Good")));
        rig.service.addHit(FakeOpenSubtitlesServer::hit(6, QStringLiteral("en"), QStringLiteral("Local")));
        rig.service.setLink(5, rig.service.server().url(QStringLiteral("/files/5.srt")));
        rig.service.setLink(6, QStringLiteral("file:///etc/hostname"));
        QVERIFY(rig.search());
        Q_EMIT rig.panel->resultsList()->itemActivated(rig.panel->resultsList()->item(1));
        Q_EMIT rig.panel->resultsList()->itemActivated(rig.panel->resultsList()->item(0));
        QVERIFY(waitUntil([&] { return !rig.picked.isEmpty(); }));
        QTest::qWait(200);
        QCOMPARE(rig.picked, QStringList{rig.service.server().url(QStringLiteral("/files/5.srt"))});
        // The refused pick says so in the panel's error line.
        QVERIFY(!rig.panel->errorText().isEmpty());
    }

    void aFoundSubtitleStaysPicked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("no subtitle language stored") << QString();
        QTest::newRow("off stored") << QStringLiteral("off");
        QTest::newRow("en stored") << QStringLiteral("en");
    }
    void aFoundSubtitleStaysPicked()
    {
        QFETCH(QString, stored);
        FakeOpenSubtitlesServer service;
        service.addHit(FakeOpenSubtitlesServer::hit(5, QStringLiteral("fr"), QStringLiteral("Clip.FR")));
        service.setLink(5, service.server().url(QStringLiteral("/files/5.srt")));
        service.server().on("GET", QStringLiteral("/files/5.srt"), FakeReply::text(kFoundSubtitle, 200, "text/plain"));
        ContainerBuilder setup;
        const std::shared_ptr<PlayerDownloads> clip = std::make_shared<ClipWithTracks>();
        setup.with(playerDownloadsProvider.overrideWithValue(clip));
        setup.prefs()->setString(prefkeys::openSubtitlesBaseUrl.text(), service.baseUrl());
        setup.credentials()->put(QStringLiteral("opensubs_api_key"), QStringLiteral("os-key"));
        const std::unique_ptr<ProviderContainer> container = setup.build();
        if (!stored.isEmpty())
            QVERIFY(runTask(container->notifier(subtitlePrefsProvider)->setSubtitleLang(stored)).ok());
        QWidget window;
        window.resize(800, 450);
        auto *page = new PlayerScreen(*container, liveChannel(1), &window);
        page->resize(window.size());
        window.show();
        const auto subtitle = [&] { return page->session().player()->state().currentTracks.subtitle; };
        // What the stored language asks for holds once the stream has settled its own choice.
        const auto storedChoiceHolds = [&] {
            if (stored == QLatin1String("off"))
                return subtitle().isOff();
            if (stored == QLatin1String("en"))
                return subtitle().language == QStringLiteral("eng");
            return true;
        };
        const auto settled = [&] {
            return page->session().tracks().subtitle.size() == 3 && page->playback().hasShownPicture()
                   && storedChoiceHolds();
        };
        QVERIFY(waitUntil(settled));
        // Paused, the five-second clip stays loaded while the panel is used.
        page->session().player()->pause();

        page->openOpenSubtitles();
        QVERIFY(waitUntil([&] { return page->openSheet() != nullptr; }));
        QPointer<BottomSheet> sheet = page->openSheet();
        auto *panel = qobject_cast<OpenSubtitlesPanel *>(sheet->content());
        QVERIFY(panel);
        QSignalSpy searched(panel, &OpenSubtitlesPanel::searchFinished);
        panel->searchButton()->click();
        QVERIFY(searched.wait(5000));
        QCOMPARE(panel->resultsList()->count(), 1);
        Q_EMIT panel->resultsList()->itemActivated(panel->resultsList()->item(0));

        // The file's own track list has come and gone through the automatic choice by then.
        QVERIFY(waitUntil([&] { return page->session().tracks().subtitle.size() == 4 && subtitle().external; }));
        QVERIFY(waitUntil([&] { return !sheet || sheet->isFinished(); }));
        QTest::qWait(500);
        QVERIFY(subtitle().external);

        // The next channel is a new stream: what is stored chooses again.
        page->switchChannel(liveChannel(2));
        QVERIFY(waitUntil([&] { return page->session().tracks().subtitle.size() == 3 && settled(); }));
        QVERIFY(!subtitle().external);
        delete page;
    }
};

VELMORA_TEST_MAIN(TestOpenSubtitlesPanel)
#include "tst_open_subtitles_panel.moc"
