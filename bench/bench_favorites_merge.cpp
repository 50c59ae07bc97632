// Merges this device's favourites with the account's copy, as at a sign-in, for lists of 10,000 to
// 200,000 channels: half shared, a quarter only here, a quarter only in the account, a few removed on
// either side and a few changes waiting. The merge is one pass of hash look-ups, so its time grows with the
// list; from 4,000 entries it runs on a worker, off the window's thread.

#include "bench_support.h"

#include "data/favorites/cloud_merge.h"

using namespace velmora;

namespace {

struct Lists
{
    QStringList local;
    QSet<QString> cloud;
    QSet<QString> base;
    QList<OutboxEntry> pending;
};

Lists lists(int size)
{
    Lists out;
    for (int i = 0; i < size; ++i) {
        const QString id = QStringLiteral("provider-%1:live:%2").arg(i % 7).arg(i);
        const int part = i % 4;
        if (part != 3)
            out.local.append(id);
        if (part != 2)
            out.cloud.insert(id);
        if (part < 2 || i % 100 == 0)
            out.base.insert(id);
        if (i % 500 == 0)
            out.pending.append({i % 1000 == 0 ? OutboxEntry::Op::Add : OutboxEntry::Op::Remove, id, i});
    }
    return out;
}

}  // namespace

int main()
{
    for (const int size : {10'000, 20'000, 40'000, 200'000}) {
        const Lists in = lists(size);
        qsizetype merged = 0;
        const double ms = bench::medianMs(7, [&] {
            merged = mergeFavorites(in.local, in.cloud, in.base, in.pending).size();
        });
        const QByteArray name = "favorites_merge_" + QByteArray::number(size);
        bench::print((name + "_median_ms").constData(), ms);
        bench::print((name + "_entries").constData(), (long long)merged);
    }
    return 0;
}
