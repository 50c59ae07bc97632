#pragma once

#include <array>

namespace velmora::taxonomy {

// The fixed tables of the channel taxonomy, kept apart from the logic so they read as tables.

struct CategoryRow
{
    const char *id;
    const char *label;
    const char *rule;  // nullptr: the category has no word rule
};

struct LanguageRow
{
    const char *code;
    const char *name;
    const char *flags;  // two-letter country codes, blank-separated, in test order
    const char *words;  // UTF-8, comma-separated
};

extern const std::array<CategoryRow, 12> kCategories;
extern const std::array<LanguageRow, 35> kLanguages;
extern const char *const kAdultTextPattern;

}  // namespace velmora::taxonomy
