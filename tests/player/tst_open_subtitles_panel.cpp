// The OpenSubtitles search panel over a fake service: hits shown in order, a failure shown while the old
// hits stay, the latest of two overlapping searches winning, and a pick whose link is not a web link,
// refused in the panel's error line.

#include "test_main.h"
#include "container_builder.h"
#include "data/store/pref_keys.h"
#include "fake_open_subtitles_server.h"
#include "task_wait.h"
#include "ui/screens/player/open_subtitles_panel.h"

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

}  // namespace

class TestOpenSubtitlesPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
};

VELMORA_TEST_MAIN(TestOpenSubtitlesPanel)
#include "tst_open_subtitles_panel.moc"
