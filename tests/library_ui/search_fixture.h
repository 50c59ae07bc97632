/*
 * Builds the world a search test runs in: overridden list providers in a ProviderContainer, a
 * local embeddings server behind a real AiRepo, and a Router that switches pages in a
 * QStackedWidget. A test sets the fields first, then calls build(), then open(), because build()
 * is where the lists and AI settings are handed over and open() needs the container. The channel
 * and own-film overrides read the fixture's fields whenever their provider runs, while the library
 * lists are passed as values. Teardown runs the other way, from router to window to container.
 */
#pragma once

// The search page and the palette over a router of their own, with the lists they read given as values: a
// source's visible channels and own catalogue, the media servers' library, and an AI service on 127.0.0.1
// whose vectors put "sport", "news" and other texts on three axes (a query with "slow" in it answers late).

#include "container_builder.h"
#include "data/ai/ai_repo.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/library/library_lists.h"
#include "data/live/visible_channels.h"
#include "fake_server.h"
#include "source_builder.h"
#include "ui/router/router.h"
#include "ui/routes.h"

#include <QJsonArray>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace velmora::test {

// The name also forms the id and the URL, so "News 24" becomes "src:News 24", and two channels of
// one name would share an id. The "src" prefix matches the id of the fixture's source.
inline Channel searchChannel(const QString &name, const QString &group)
{
    Channel c;
    c.id = QStringLiteral("src:") + name;
    c.providerId = QStringLiteral("src");
    c.name = name;
    c.group = group;
    c.url = QStringLiteral("http://127.0.0.1:9/live/") + name;
    return c;
}

// The title doubles as the native id, giving ids such as "lib:vod:Manhattan", so titles have to
// differ within a list. Without an age rating the film counts as unrated, which is not the same as
// a low rating.
inline VodItem searchFilm(const QString &title, std::optional<QString> ageRating = std::nullopt)
{
    VodItem f;
    f.id = QStringLiteral("lib:vod:") + title;
    f.nativeId = title;
    f.streamId = 7;
    f.ext = QStringLiteral("mp4");
    f.title = title;
    f.ageRating = std::move(ageRating);
    f.year = QStringLiteral("2021");
    return f;
}

// Can be neither copied nor moved, given its unique_ptr members and its own destructor. The
// overrides in build() depend on that, since they capture `this`.
struct SearchFixture
{
    FakeServer ai;
    ContainerBuilder setup;
    QTemporaryDir folder;
    IptvProviderPtr source = sources::xtream("src", "http://127.0.0.1:9", "u").name("Panel").ptr();
    IptvProviderPtr library = sources::m3u("lib", "http://127.0.0.1:9/lib").name("Home server").ptr();
    QList<Channel> channels{searchChannel("News 24", "News"), searchChannel("Sport One", "Sport"),
                            searchChannel("Kids Club", "Family")};
    QList<VodItem> ownFilms{searchFilm("Newsroom Nights")};
    MovieEntries films;
    SeriesEntries series;
    // build() makes the AiRepo from these, so a test that wants other settings changes them before
    // build() or open().
    AiSettings aiSettings{QStringLiteral("sk-test"), true, true, true};
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;

    SearchFixture()
    {
        // Only "Mad Max" carries a rating, so a cap has one film to drop while the unrated ones
        // show what stays.
        films = {{searchFilm("The News Hour"), library}, {searchFilm("Manhattan"), library},
                 {searchFilm("Mad Max", QStringLiteral("R")), library}};
        ai.on("POST", QStringLiteral("/v1/embeddings"), [](const CapturedRequest &request) {
            const QJsonValue input = request.jsonBody().value(QStringLiteral("input"));
            // A lone string and a list of strings are both taken, and the loop below sees an array
            // either way.
            const QJsonArray texts = input.isArray() ? input.toArray() : QJsonArray{input};
            QJsonArray data;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const QString text = texts.at(i).toString().toLower();
                const bool sport = text.contains(QLatin1String("sport"));
                const bool news = text.contains(QLatin1String("news"));
                // "Sport One" gives [1,0,0], "News 24" [0,1,0], "Kids Club" [0,0,1], and a text
                // with both words [1,1,0]. The third axis keeps a text with neither word from
                // becoming a zero vector, which has no direction to compare.
                const QJsonArray vector{sport ? 1.0 : 0.0, news ? 1.0 : 0.0, sport || news ? 0.0 : 1.0};
                data.append(QJsonObject{{"index", int(i)}, {"embedding", vector}});
            }
            FakeReply reply = FakeReply::json(QJsonObject{{"data", data}});
            // Only a request for a single text is delayed, so a batch of titles with "slow" among
            // them answers at once. The test is on the text as sent, so "Slow" is not held back.
            if (texts.size() == 1 && texts.first().toString().contains(QLatin1String("slow")))
                reply.delay = std::chrono::milliseconds(1200);
            return reply;
        });
    }
    // The window's pages refer to the container and the router works on the window, so each goes
    // before what it uses.
    ~SearchFixture()
    {
        router.reset();
        window.reset();
        container.reset();
    }

    // `extra` takes overrides beyond the lists, such as a rating cap.
    void build(std::vector<ProviderOverride> extra = {})
    {
        auto repo = std::make_shared<AiRepo>(aiSettings, AiServiceConfig{ai.url(), {}}, setup.prefs(), folder.path(),
                                             Clock::system());
        // The channel, film and series overrides ignore which provider they are asked about, so
        // every source gets the same lists.
        std::vector<ProviderOverride> overrides{
            visibleChannelsProvider.overrideWith([this](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> {
                co_return channels;
            }),
            vodItemsProvider.overrideWith([this](Ref, IptvProviderPtr) -> QCoro::Task<QList<VodItem>> {
                co_return ownFilms;
            }),
            seriesListProvider.overrideWith([](Ref, IptvProviderPtr) -> QCoro::Task<QList<SeriesItem>> { co_return {}; }),
            allMoviesProvider.overrideWithValue(films),
            allSeriesProvider.overrideWithValue(series),
            aiRepoProvider.overrideWithValue(repo)};
        for (ProviderOverride &o : extra)
            overrides.push_back(std::move(o));
        container = setup.build(std::move(overrides));
    }

    // "/" under the page that build() makes, with stand-ins for the pages a choice opens.
    void open(std::function<QWidget *(const std::any &)> page)
    {
        // A test that needs extra overrides has called build() already, and its container is kept.
        if (!container)
            build();
        window = std::make_unique<QStackedWidget>();
        // The returned builder keeps the bare pointer and reads it when the route opens, so `name`
        // has to be a string literal.
        const auto named = [](const char *name) {
            return [name](const std::any &) -> QWidget * { return new QLabel(QString::fromLatin1(name)); };
        };
        router = std::make_unique<Router>(std::vector<Route>{{"/", named("root"), {}},
                                                             {"/search", page, {}},
                                                             {"/play", named("play"), {}},
                                                             {"/movie-detail", named("movie"), {}},
                                                             {"/series-detail", named("series"), {}},
                                                             {"/history", named("history"), {}},
                                                             {"/live", named("live"), {}}},
                                          window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::root);
        window->resize(900, 700);
        window->show();
    }
};

}  // namespace velmora::test
