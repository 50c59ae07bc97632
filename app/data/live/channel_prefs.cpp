#include "data/live/channel_prefs.h"

#include "platform/errors.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {

QSet<QString> textSet(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw ProgrammingError(QStringLiteral("Line-up filter \"%1\" is not a list").arg(key));
    QSet<QString> set;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            throw ProgrammingError(QStringLiteral("Line-up filter \"%1\" holds a value that is not text").arg(key));
        set.insert(entry.toString());
    }
    return set;
}

QJsonArray sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return QJsonArray::fromStringList(list);
}

}  // namespace

bool ChannelPrefs::hasAnyFilter() const
{
    return !languages.isEmpty() || !categories.isEmpty() || !hiddenGroups.isEmpty() || !hiddenChannels.isEmpty();
}

ChannelPrefs ChannelPrefs::fromJson(const QJsonObject &json)
{
    ChannelPrefs prefs;
    prefs.languages = textSet(json, QStringLiteral("languages"));
    prefs.categories = textSet(json, QStringLiteral("categories"));
    prefs.hiddenGroups = textSet(json, QStringLiteral("hiddenGroups"));
    prefs.hiddenChannels = textSet(json, QStringLiteral("hiddenChannels"));
    const QJsonValue setup = json.value(QStringLiteral("setupCompleted"));
    if (!setup.isUndefined() && !setup.isNull()) {
        if (!setup.isBool())
            throw ProgrammingError(QStringLiteral("Line-up filter \"setupCompleted\" is not a boolean"));
        prefs.setupCompleted = setup.toBool();
    }
    return prefs;
}

QJsonObject ChannelPrefs::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("languages"), sortedList(languages));
    json.insert(QStringLiteral("categories"), sortedList(categories));
    json.insert(QStringLiteral("hiddenGroups"), sortedList(hiddenGroups));
    json.insert(QStringLiteral("hiddenChannels"), sortedList(hiddenChannels));
    json.insert(QStringLiteral("setupCompleted"), setupCompleted);
    return json;
}

const JsonOrder &ChannelPrefs::jsonOrder()
{
    static const JsonOrder order{"languages", "categories", "hiddenGroups", "hiddenChannels", "setupCompleted"};
    return order;
}

ChannelPrefs ChannelPrefs::unitedWith(const ChannelPrefs &other) const
{
    ChannelPrefs united = *this;
    united.languages.unite(other.languages);
    united.categories.unite(other.categories);
    united.hiddenGroups.unite(other.hiddenGroups);
    united.hiddenChannels.unite(other.hiddenChannels);
    united.setupCompleted = setupCompleted || other.setupCompleted;
    return united;
}

ChannelPrefs ChannelPrefs::rebasedOnto(const ChannelPrefs &theirs, const std::optional<ChannelPrefs> &base) const
{
    if (!base)
        return theirs.unitedWith(*this);
    const auto rebase = [](const QSet<QString> &mine, const QSet<QString> &other, const QSet<QString> &was) {
        return (other + (mine - was)) - (was - mine);
    };
    ChannelPrefs rebased;
    rebased.languages = rebase(languages, theirs.languages, base->languages);
    rebased.categories = rebase(categories, theirs.categories, base->categories);
    rebased.hiddenGroups = rebase(hiddenGroups, theirs.hiddenGroups, base->hiddenGroups);
    rebased.hiddenChannels = rebase(hiddenChannels, theirs.hiddenChannels, base->hiddenChannels);
    rebased.setupCompleted = setupCompleted != base->setupCompleted ? setupCompleted : theirs.setupCompleted;
    return rebased;
}

ChannelPrefs ChannelPrefs::copyWith(std::optional<QSet<QString>> newLanguages,
                                    std::optional<QSet<QString>> newCategories,
                                    std::optional<QSet<QString>> newHiddenGroups,
                                    std::optional<QSet<QString>> newHiddenChannels,
                                    std::optional<bool> newSetupCompleted) const
{
    ChannelPrefs copy = *this;
    if (newLanguages)
        copy.languages = std::move(*newLanguages);
    if (newCategories)
        copy.categories = std::move(*newCategories);
    if (newHiddenGroups)
        copy.hiddenGroups = std::move(*newHiddenGroups);
    if (newHiddenChannels)
        copy.hiddenChannels = std::move(*newHiddenChannels);
    if (newSetupCompleted)
        copy.setupCompleted = *newSetupCompleted;
    return copy;
}

}  // namespace velmora
