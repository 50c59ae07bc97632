/*
 * Exercises a reactive state container: providers say how a value is built, a ProviderContainer
 * builds and caches it, and a Watch ties subscriptions to an owner such as a widget. The providers
 * are shared constants, but each test that reads them makes its own container, so built values do
 * not pass from one test to the next. The build functions do share the global counts, which init()
 * resets before each test, and followedBuilds, which its one user clears. Rebuilds, retries and
 * disposals may need the event loop, so many tests spin or poll before they assert.
 */
#include "test_main.h"
#include "platform/state/state.h"
#include "task_wait.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Build counters the providers below bump, reset by each test.
struct Counts
{
    int a = 0, b = 0, c = 0, d = 0, left = 0, right = 0, family = 0, flaky = 0, wrong = 0, slow = 0;
    int autoBuilds = 0, autoDisposed = 0;
    QStringList disposed;
    int failUntil = 0;  // flakyProvider fails while flaky <= failUntil
    bool diskFull = false;  // fragileProvider fails while set
    int fragile = 0;
    // The link opened by the latest heldProvider build, kept here so that a test can close it from
    // outside.
    KeepAliveLink heldLink;
};
Counts counts;

class CounterNotifier : public Notifier<int>
{
public:
    int build(Ref) { return 1; }
    void set(int v) { setState(v); }
};
// Root of the chains below. It starts at 1, which makes a 10, b 11 and c 12; setting it to 2 makes
// them 20, 21 and 22.
inline const NotifierProvider<CounterNotifier> counterProvider({.name = "counter"});

inline const Provider<int> aProvider([](Ref ref) { ++counts.a; return ref.watch(counterProvider) * 10; });
inline const Provider<int> bProvider([](Ref ref) { ++counts.b; return ref.watch(aProvider) + 1; });
inline const Provider<int> cProvider([](Ref ref) { ++counts.c; return ref.watch(bProvider) + 1; });

// A diamond: left and right both watch a; bottom watches both.
inline const Provider<int> leftProvider([](Ref ref) { ++counts.left; return ref.watch(aProvider) + 1; });
inline const Provider<int> rightProvider([](Ref ref) { ++counts.right; return ref.watch(aProvider) + 2; });
// With a at 10 the sides are 11 and 12, so the sum is 23; with a at 20 it is 21 + 22 = 43. A sum
// of 33 would mean that one side was still old when this ran.
inline const Provider<int> bottomProvider([](Ref ref) {
    ++counts.d;
    return ref.watch(leftProvider) + ref.watch(rightProvider);
});

struct Record
{
    QString name;
};
// The key is the pointer, and shared_ptr compares by address, so two records with the same name
// are two members.
inline const ProviderFamily<std::shared_ptr<const Record>, QString> byRecordProvider(
    [](Ref, const std::shared_ptr<const Record> &r) { ++counts.family; return r->name; });
inline const ProviderFamily<QString, QString> byIdProvider([](Ref, const QString &id) {
    ++counts.family;
    return id.toUpper();
});

// A family whose members go when nothing watches them; builds count per key.
QHash<QString, int> followedBuilds;
// The counter is part of the text, so a value shows which state it was built from: key "a" gives
// "a1" at the start and "a2" once the counter is 2.
inline const ProviderFamily<QString, QString> followedProvider(
    [](Ref ref, const QString &key) {
        ++followedBuilds[key];
        return key + QString::number(ref.watch(counterProvider));
    },
    {.autoDispose = true, .name = "followed"});

inline const FutureProvider<QString> flakyProvider([](Ref) -> QCoro::Task<QString> {
    co_await QCoro::sleepFor(1ms);
    // Counts builds that got past the wait. With failUntil at 2, builds 1 and 2 throw and build 3
    // returns "ok".
    if (++counts.flaky <= counts.failUntil)
        throw Exception(QStringLiteral("network down"));
    co_return QStringLiteral("ok");
});
// Throws ProgrammingError where flakyProvider throws Exception; the type decides whether the
// container tries again.
inline const FutureProvider<int> wrongTypeProvider([](Ref) -> QCoro::Task<int> {
    ++counts.wrong;
    co_await QCoro::sleepFor(1ms);
    throw ProgrammingError(QStringLiteral("expected a number"));
});

// The first build is slow and yields "old"; later ones are quick and yield "new".
inline const FutureProvider<QString> slowProvider([](Ref) -> QCoro::Task<QString> {
    // The number is kept in a local before the wait. A second build raises counts.slow while the
    // first one sleeps, so reading the counter again afterwards would make the first build return
    // "new" too.
    const int n = ++counts.slow;
    co_await QCoro::sleepFor(n == 1 ? 150ms : 5ms);
    co_return n == 1 ? QStringLiteral("old") : QStringLiteral("new");
});

inline const FutureProvider<int> asyncBaseProvider([](Ref ref) -> QCoro::Task<int> {
    const int v = ref.watch(counterProvider);
    co_await QCoro::sleepFor(2ms);
    co_return v;
});
inline const FutureProvider<int> asyncDerivedProvider([](Ref ref) -> QCoro::Task<int> {
    // Waits for the base's value and also makes this provider depend on it, so a change of the
    // counter to 4 passes through the base and comes out here as 400.
    const int v = co_await ref.watchAsync(asyncBaseProvider);
    co_return v * 100;
});

inline const Provider<int> autoProvider(
    [](Ref ref) {
        ++counts.autoBuilds;
        ref.onDispose([] { ++counts.autoDisposed; });
        return 7;
    },
    {.autoDispose = true, .name = "auto"});

inline const Provider<int> firstProvider([](Ref ref) {
    ref.onDispose([] { counts.disposed << QStringLiteral("first"); });
    return 1;
});
inline const Provider<int> secondProvider([](Ref ref) {
    ref.onDispose([] { counts.disposed << QStringLiteral("second"); });
    return 2;
});

// A synchronous provider whose build fails while the disk is "full".
inline const Provider<int> fragileProvider([](Ref ref) {
    ++counts.fragile;
    // Watched before the throw, so a failed build still depends on the counter and a later set()
    // can bring about a new build. With the two steps swapped, a failure would leave nothing to
    // wake this provider.
    const int value = ref.watch(counterProvider);
    if (counts.diskFull)
        throw Exception(QStringLiteral("disk full"));
    return value;
});

// Nothing watches it; it stays while its build's link is open.
inline const Provider<int> heldProvider(
    [](Ref ref) {
        ++counts.autoBuilds;
        counts.heldLink = ref.keepAlive();
        // The hook belongs to one build, so it runs when a rebuild replaces that build as well as
        // when the element goes.
        ref.onDispose([] { ++counts.autoDisposed; });
        return 5;
    },
    {.autoDispose = true, .name = "held"});

class ListNotifier : public AsyncNotifier<QStringList>
{
public:
    QCoro::Task<QStringList> build(Ref) { co_return QStringList{}; }
    // Reads, waits (as a store write would), then writes: without the queue, two calls lose one item.
    QCoro::Task<> append(QString item)
    {
        // A local lives in the coroutine frame until the body ends, so the hold spans each wait
        // below, during which other code runs.
        auto self = keepAlive();
        // The turn must be taken before the list is read and last until after setData. Otherwise
        // two calls could both read an empty list, and the second would replace {a} with {b}
        // instead of storing {a, b}.
        auto turn = co_await m_mutations.acquire();
        QStringList list = co_await future();
        co_await QCoro::sleepFor(10ms);
        list << item;
        setData(list);
    }
    // Takes the text by value because the coroutine still needs it after the wait, when a
    // reference could point at a temporary that is gone. It takes no turn in the queue, so it can
    // fail while an append is running.
    QCoro::Task<> fail(QString why)
    {
        auto self = keepAlive();
        co_await QCoro::sleepFor(10ms);
        throw Exception(why);
    }

private:
    MutationQueue m_mutations;
};
inline const AsyncNotifierProvider<ListNotifier> listProvider;

// Runs the event loop for the given time so that queued rebuilds, disposals and timers get their
// turn. Tests also use it to show that nothing more happens, which it can only show for the length
// of the wait.
void spin(std::chrono::milliseconds ms = 20ms)
{
    QTest::qWait(int(ms.count()));
}

// The watch is a member, so it is destroyed with the widget and its subscription ends there. The
// counter belongs to the test and must outlive the screen.
class Screen : public QWidget
{
public:
    explicit Screen(ProviderContainer &c, int *calls)
        : m_watch(c)
    {
        m_watch(counterProvider, [calls](int) { ++*calls; });
    }

private:
    Watch m_watch;
};

// Starts list operations as a screen's buttons would; failures land in *errors.
class ListScreen : public QWidget
{
public:
    ListScreen(ProviderContainer &c, QStringList *errors)
        : m_watch(c)
        , m_errors(errors)
    {
    }
    // The notifier starts the operation and hands back its task; run() takes the task and passes
    // the message of a failure to the callback.
    void fail(const QString &why) { m_watch.run(m_watch.notifier(listProvider)->fail(why), report()); }
    void append(const QString &item) { m_watch.run(m_watch.notifier(listProvider)->append(item), report()); }

private:
    Watch::ErrorCallback report()
    {
        // Captures a copy of the list pointer and not the screen itself, so the callback does not
        // reach into the widget. The list must outlive the operations.
        return [errors = m_errors](const QString &message) { errors->append(message); };
    }
    Watch m_watch;
    QStringList *m_errors;
};

}  // namespace

class TestStateContainer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function. A new Counts also clears failUntil and
    // diskFull, which would otherwise carry simulated failures into the next test.
    void init() { counts = Counts{}; }

    void buildsLazilyOnFirstRead()
    {
        ProviderContainer container;
        QCOMPARE(counts.a, 0);
        QCOMPARE(container.read(aProvider), 10);
        // Served from the cache: the build count below stays at 1.
        QCOMPARE(container.read(aProvider), 10);
        QCOMPARE(counts.a, 1);
    }

    void chainRebuildsOnChange()
    {
        ProviderContainer container;
        QList<int> seen;
        // The handle is kept for the whole test. It is what makes the chain watched, and so
        // rebuilt after a change without a read.
        auto sub = container.listen(cProvider, [&](const int *, const int &next) { seen << next; });
        QCOMPARE(container.read(cProvider), 12);
        container.notifier(counterProvider)->set(2);
        spin();
        // 2 * 10 + 1 + 1. The single entry also shows that the first value, 12, was not reported
        // as a change.
        QCOMPARE(seen, QList<int>{22});
        QCOMPARE(counts.a, 2);
        QCOMPARE(counts.b, 2);
        QCOMPARE(counts.c, 2);
    }

    void unwatchedElementRebuildsOnNextRead()
    {
        ProviderContainer container;
        QCOMPARE(container.read(cProvider), 12);
        container.notifier(counterProvider)->set(3);
        spin();
        QCOMPARE(counts.c, 1);  // nobody listens: nothing rebuilt yet
        // The read finds the chain out of date and brings it up from the counter: 3 gives 30, then
        // 31, then 32.
        QCOMPARE(container.read(cProvider), 32);
        QCOMPARE(counts.c, 2);
    }

    void diamondRebuildsBottomOnce()
    {
        ProviderContainer container;
        auto sub = container.listen(bottomProvider, [](const int *, const int &) {});
        QCOMPARE(container.read(bottomProvider), 23);
        container.notifier(counterProvider)->set(2);
        spin();
        QCOMPARE(container.read(bottomProvider), 43);
        // The first build and one rebuild: although both sides changed, bottom ran once for the
        // two of them.
        QCOMPARE(counts.d, 2);
        QCOMPARE(counts.left, 2);
        QCOMPARE(counts.right, 2);
        QCOMPARE(counts.a, 2);
    }

    void listenReportsPreviousAndNextButNotCurrent()
    {
        ProviderContainer container;
        QList<QPair<int, int>> seen;
        // The previous value comes as a pointer, which can be null; -1 would mark that case in the
        // list, and none is expected.
        auto sub = container.listen(counterProvider, [&](const int *prev, const int &next) {
            seen.append({prev ? *prev : -1, next});
        });
        QVERIFY(seen.isEmpty());
        // The checks below run without going back to the event loop, so a notifier's direct
        // listeners have to be called from within set().
        container.notifier(counterProvider)->set(5);
        container.notifier(counterProvider)->set(5);  // an equal value is no change
        container.notifier(counterProvider)->set(6);
        QCOMPARE(seen, (QList<QPair<int, int>>{{1, 5}, {5, 6}}));
        sub.close();
        container.notifier(counterProvider)->set(7);
        QCOMPARE(seen.size(), 2);
    }

    void familiesKeyByValueAndByIdentity()
    {
        ProviderContainer container;
        QCOMPARE(container.read(byIdProvider(QStringLiteral("a"))), QStringLiteral("A"));
        QCOMPARE(container.read(byIdProvider(QStringLiteral("a"))), QStringLiteral("A"));
        QCOMPARE(container.read(byIdProvider(QStringLiteral("b"))), QStringLiteral("B"));
        QCOMPARE(counts.family, 2);

        counts.family = 0;
        auto one = std::make_shared<const Record>(Record{QStringLiteral("same")});
        auto two = std::make_shared<const Record>(Record{QStringLiteral("same")});
        container.read(byRecordProvider(one));
        container.read(byRecordProvider(two));
        container.read(byRecordProvider(one));
        QCOMPARE(counts.family, 2);  // two equal-looking records are two keys
    }

    void overrideReplacesProvider()
    {
        ProviderContainer container({aProvider.overrideWithValue(1000),
                                     flakyProvider.overrideWithValue(QStringLiteral("fake"))});
        // The real aProvider function does not run; bProvider is built on the replacement, 1000 +
        // 1.
        QCOMPARE(container.read(bProvider), 1001);
        QCOMPARE(counts.a, 0);
        auto r = runTask(container.readAsync(flakyProvider));
        QCOMPARE(r.value(), QStringLiteral("fake"));
        // Overrides belong to the container they were given to, so this one builds the real
        // aProvider: 10 + 1.
        ProviderContainer plain;
        QCOMPARE(plain.read(bProvider), 11);
    }

    void retryDelaysDoubleAndCap()
    {
        const RetryPolicy policy;
        // 200 ms doubled n times, up to a ceiling: delay(5) is 200 * 32 = 6400, while delay(6)
        // would be 12800 and is held at 6400.
        const QList<qint64> expected{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400};
        for (int n = 0; n < expected.size(); ++n)
            QCOMPARE(policy.delay(n).count(), expected[n]);
        QCOMPARE(policy.maxRetries, 10);
    }

    void failedBuildIsRetriedWithBackOffAndRecovers()
    {
        counts.failUntil = 2;
        ProviderContainer container;
        QList<AsyncStatus> seen;
        auto sub = container.listen(flakyProvider, [&](const auto *, const AsyncValue<QString> &v) { seen << v.status(); });
        // The check below asks for 550 ms, a little under the 200 + 400 ms of back-off, since a
        // coarse Qt timer may fire slightly early.
        QElapsedTimer timer;
        timer.start();
        // Reading in the poll starts no builds of its own, as the count of 3 below confirms.
        QVERIFY(waitUntil([&] { return container.read(flakyProvider).hasValue(); }));
        // Two failures: retries after 200 ms and 400 ms.
        QVERIFY2(timer.elapsed() >= 550, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(counts.flaky, 3);
        QCOMPARE(container.read(flakyProvider).requireValue(), QStringLiteral("ok"));
        // Watchers saw the failure while it retried, never a loading state between retries.
        QCOMPARE(seen, (QList<AsyncStatus>{AsyncStatus::Error, AsyncStatus::Error, AsyncStatus::Data}));
    }

    void retriesStopAfterTenAndInvalidateStartsAgain()
    {
        counts.failUntil = 1000;
        // Ten retries, the first after 1 ms and none waiting more than 2 ms, so that all eleven
        // builds fit in a short wait.
        ProviderContainer container({}, RetryPolicy{10, 1ms, 2ms});
        auto sub = container.listen(flakyProvider, [](const auto *, const auto &) {});
        QVERIFY(waitUntil([&] { return counts.flaky == 11; }));
        // Far longer than the longest retry delay, so a twelfth build would show up here.
        spin(100ms);
        QCOMPARE(counts.flaky, 11);  // the first build and ten retries
        const auto state = container.read(flakyProvider);
        QVERIFY(state.hasError());
        QVERIFY(!state.value().has_value());
        QCOMPARE(state.errorMessage(), QStringLiteral("network down"));

        container.invalidate(flakyProvider);
        // Invalidating grants a full new set of attempts: 11 so far, plus one build and ten
        // retries, makes 22.
        QVERIFY(waitUntil([&] { return counts.flaky == 22; }));
    }

    void programmingErrorIsNotRetried()
    {
        ProviderContainer container({}, RetryPolicy{10, 1ms, 2ms});
        auto r = runTask(container.readAsync(wrongTypeProvider));
        QVERIFY(r.failed());
        QCOMPARE(r.message(), QStringLiteral("expected a number"));
        // With delays of 1 to 2 ms, a retry would come well within this time.
        spin(50ms);
        QCOMPARE(counts.wrong, 1);
        QVERIFY(!container.read(wrongTypeProvider).isRetryable());
    }

    void staleBuildIsDroppedAfterInvalidate()
    {
        ProviderContainer container;
        QStringList published;
        auto sub = container.listen(slowProvider, [&](const auto *, const AsyncValue<QString> &v) {
            if (v.hasValue())
                published << *v.valueOrNull();
        });
        spin(20ms);  // the first build is running
        container.invalidate(slowProvider);
        // The second build needs 5 ms, so "new" is in place long before the first build wakes
        // after its 150 ms and returns "old". That late result must not overwrite the newer one.
        auto r = runTask(container.readAsync(slowProvider));
        QCOMPARE(r.value(), QStringLiteral("new"));
        spin(250ms);  // long enough for the first build to finish
        QCOMPARE(published, QStringList{QStringLiteral("new")});
        QCOMPARE(container.read(slowProvider).requireValue(), QStringLiteral("new"));
    }

    void awaitedDependencyRebuildsItsWatchers()
    {
        ProviderContainer container;
        // The first value, 1 * 100, is awaited before the listener is added, so the list below
        // holds only what the change brings.
        auto first = runTask(container.readAsync(asyncDerivedProvider));
        QCOMPARE(first.value(), 100);
        QList<int> seen;
        auto sub = container.listen(asyncDerivedProvider, [&](const auto *, const AsyncValue<int> &v) {
            if (v.hasValue())
                seen << *v.valueOrNull();
        });
        container.notifier(counterProvider)->set(4);
        QVERIFY(waitUntil([&] { return !seen.isEmpty(); }));
        QCOMPARE(seen, QList<int>{400});
    }

    void autoDisposeAfterLastListenerLeaves()
    {
        ProviderContainer container;
        auto sub = container.listen(autoProvider, [](const int *, const int &) {});
        QVERIFY(container.exists(autoProvider));
        sub.close();
        // A quick unwatch and rewatch within one turn keeps the element.
        auto again = container.listen(autoProvider, [](const int *, const int &) {});
        // An unwatched element is removed in a later turn of the event loop, not inside close().
        // That gap is what lets the second listen keep it.
        spin();
        QVERIFY(container.exists(autoProvider));
        QCOMPARE(counts.autoBuilds, 1);
        again.close();
        spin();
        QVERIFY(!container.exists(autoProvider));
        QCOMPARE(counts.autoDisposed, 1);
        // The old element is gone, so this read builds a new one and raises the build count to 2.
        QCOMPARE(container.read(autoProvider), 7);
        QCOMPARE(counts.autoBuilds, 2);
    }

    void destroyingContainerDisposesInReverseOrder()
    {
        {
            ProviderContainer container;
            container.read(firstProvider);
            container.read(secondProvider);
        }
        // The reverse of the order in which they were built, so that an element goes before the
        // earlier ones it could depend on.
        QCOMPARE(counts.disposed, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    }

    void mutationsRunOneAtATime()
    {
        ProviderContainer container;
        auto notifier = container.notifier(listProvider);
        // Both calls are started before either is awaited, so they overlap: the first holds the
        // turn while the second waits in the queue.
        auto one = notifier->append(QStringLiteral("a"));
        auto two = notifier->append(QStringLiteral("b"));
        QVERIFY(runTask(std::move(one)).ok());
        QVERIFY(runTask(std::move(two)).ok());
        QCOMPARE(container.read(listProvider).requireValue(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void syncFailureReachesListenersAndRecovery()
    {
        ProviderContainer container({}, RetryPolicy{2, 1ms, 1ms});
        QStringList errors;
        QList<int> values;
        auto sub = container.listen(
            fragileProvider, [&](const int *, const int &next) { values << next; },
            [&](const std::exception_ptr &error) { errors << failureMessage(error); });
        QCOMPARE(container.read(fragileProvider), 1);
        counts.diskFull = true;
        container.notifier(counterProvider)->set(2);
        QVERIFY(waitUntil([&] { return errors.size() == 3; }));  // the build and its two retries
        // Leaves time for a fourth error to appear if the limit of two retries were not kept.
        spin(50ms);
        QCOMPARE(errors, QStringList(3, QStringLiteral("disk full")));
        // A synchronous provider has no AsyncValue to carry an error, so read() throws what the
        // build threw.
        QVERIFY_THROWS_EXCEPTION(Exception, container.read(fragileProvider));
        // Neither the starting 1 nor a failed build reaches the value callback.
        QVERIFY(values.isEmpty());

        // Back to the value it had before failing: listeners still hear that it recovered.
        counts.diskFull = false;
        // Clearing the flag is invisible to the container; this change of the counter is what sets
        // off the rebuild.
        container.notifier(counterProvider)->set(1);
        QVERIFY(waitUntil([&] { return !values.isEmpty(); }));
        QCOMPARE(values, QList<int>{1});
        QCOMPARE(errors.size(), 3);
    }

    void watchPassesSyncFailureToItsErrorCallback()
    {
        // With no retries, the recovery below can only come from the counter change, and one
        // failure gives exactly one error.
        ProviderContainer container({}, RetryPolicy{0, 1ms, 1ms});
        counts.diskFull = true;
        Watch watch(container);
        QStringList errors;
        int changes = 0;
        watch(fragileProvider, [&](int) { ++changes; }, [&](const QString &message) { errors << message; });
        QCOMPARE(errors, QStringList{QStringLiteral("disk full")});  // at once, as a value would be
        QCOMPARE(changes, 0);
        counts.diskFull = false;
        container.notifier(counterProvider)->set(4);
        QVERIFY(waitUntil([&] { return changes == 1; }));
        QCOMPARE(errors.size(), 1);
    }

    void whenPicksTheBranchOfTheState()
    {
        // Each branch names itself in its text, so one comparison shows both which branch ran and
        // what it was given.
        const auto describe = [](const AsyncValue<int> &v) {
            return v.when([](const int &n) { return QStringLiteral("data %1").arg(n); },
                          [] { return QStringLiteral("loading"); },
                          [](const QString &message) { return QStringLiteral("error ") + message; });
        };
        QCOMPARE(describe(AsyncValue<int>::data(3)), QStringLiteral("data 3"));
        QCOMPARE(describe(AsyncValue<int>::loading()), QStringLiteral("loading"));
        QCOMPARE(describe(AsyncValue<int>::error(std::make_exception_ptr(Exception(QStringLiteral("offline"))))),
                 QStringLiteral("error offline"));
    }

    void keepAliveHoldsUntilClosedOrRebuilt()
    {
        ProviderContainer container;
        QCOMPARE(container.read(heldProvider), 5);
        spin();
        QVERIFY(container.exists(heldProvider));  // nothing watches it, yet it stays

        // A rebuild ends the old build's link; the new build asks again.
        KeepAliveLink first = counts.heldLink;
        // The copy shares its state with the link the build opened: it turns inactive below
        // although the test does not close it.
        container.invalidate(heldProvider);
        QCOMPARE(container.read(heldProvider), 5);
        QVERIFY(!first.isActive());
        QVERIFY(counts.heldLink.isActive());
        spin();
        QVERIFY(container.exists(heldProvider));
        QCOMPARE(counts.autoDisposed, 1);  // the first build's dispose hook

        counts.heldLink.close();
        spin();
        QVERIFY(!container.exists(heldProvider));
        // One hook for each of the two builds: the first ran at the rebuild, the second when the
        // element went.
        QCOMPARE(counts.autoDisposed, 2);
        QCOMPARE(counts.autoBuilds, 2);
    }

    void watchRunReportsFailureWhileWidgetLives()
    {
        ProviderContainer container;
        QStringList errors;
        auto *screen = new ListScreen(container, &errors);
        screen->append(QStringLiteral("a"));
        screen->fail(QStringLiteral("server refused"));
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }));
        // The append sleeps as long as the failing call does, so this gives it time to land before
        // the list is read.
        spin();
        QCOMPARE(errors, QStringList{QStringLiteral("server refused")});  // the append succeeded silently
        QCOMPARE(container.read(listProvider).requireValue(), QStringList{QStringLiteral("a")});

        // The widget goes while its operations run: they finish, and nothing calls back into it.
        screen->append(QStringLiteral("b"));
        screen->fail(QStringLiteral("too late"));
        delete screen;
        // The arrival of the second item shows that the append ran to its end without the screen.
        // The error count staying at 1 shows that "too late" was not reported.
        QVERIFY(waitUntil([&] { return container.read(listProvider).requireValue().size() == 2; }));
        spin(50ms);
        QCOMPARE(errors.size(), 1);
    }

    void watchRefusesAGoneContainer()
    {
        // Held by pointer so that the container can be destroyed while the watch is still alive.
        auto container = std::make_unique<ProviderContainer>();
        Watch watch(*container);
        QCOMPARE(watch.value(counterProvider), 1);
        container.reset();
        // The watch notices that its container is gone and throws, where a plain reference would
        // dangle.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, watch.value(counterProvider));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, watch.notifier(counterProvider));
        int calls = 0;
        // The callback form has no value to return, so it does nothing here, where value() and
        // notifier() throw.
        watch(counterProvider, [&calls](int) { ++calls; });  // nothing left to watch
        QCOMPARE(calls, 0);
    }

    void followSwitchesToTheNewKeysMember()
    {
        ProviderContainer container;
        // This map is not part of Counts, so init() does not reset it.
        followedBuilds.clear();
        Watch watch(container);
        QStringList seen;
        const auto record = [&seen](const QString &v) { seen << v; };
        watch.follow(followedProvider, QStringLiteral("a"), record);
        watch.follow(followedProvider, QStringLiteral("a"), record);  // the same key: nothing new
        QCOMPARE(seen, QStringList{QStringLiteral("a1")});
        QCOMPARE(followedBuilds.value(QStringLiteral("a")), 1);

        // A watch follows one member of the family at a time, so a new key replaces the old one.
        // The new value arrives within this call, as the next check shows; the old member is
        // disposed of later, once the event loop runs.
        watch.follow(followedProvider, QStringLiteral("b"), record);
        QCOMPARE(seen.last(), QStringLiteral("b1"));
        spin();
        QVERIFY(!container.exists(followedProvider(QStringLiteral("a"))));  // the old member went
        container.notifier(counterProvider)->set(2);
        // An "a2" in the list would mean that the old member was still being watched.
        QTRY_COMPARE(seen, (QStringList{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("b2")}));

        watch.unfollow(followedProvider);
        container.notifier(counterProvider)->set(3);
        spin();
        // Still three entries: after unfollow() the change to 3 brings no "b3".
        QCOMPARE(seen.size(), 3);
        QVERIFY(!container.exists(followedProvider(QStringLiteral("b"))));
    }

    void watchStopsWhenWidgetIsDeleted()
    {
        ProviderContainer container;
        int calls = 0;
        auto *screen = new Screen(container, &calls);
        QCOMPARE(calls, 1);  // called at once with the current value
        container.notifier(counterProvider)->set(2);
        QCOMPARE(calls, 2);
        delete screen;
        // The counter outlives the screen, so a callback left behind would show as a third call.
        container.notifier(counterProvider)->set(3);
        QCOMPARE(calls, 2);
    }
};

// Screen and ListScreen are widgets, which need a QApplication, so the guiless main would not do
// here.
VELMORA_TEST_MAIN(TestStateContainer)
#include "tst_state_container.moc"
