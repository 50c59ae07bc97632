#include "data/live/taxonomy_tables.h"

namespace velmora::taxonomy {

const std::array<CategoryRow, 12> kCategories{{
    {"sports", "Sports",
     R"(\b(sport|sports|nba|nfl|nhl|mlb|soccer|football|tennis|golf|ufc|mma|boxing|f1|formula|cricket|rugby|espn|bein|fox\s*sport|tsn|sportsnet|dazn|moto)\b)"},
    {"news", "News",
     R"(\b(news|cnn|fox\s*news|bbc|al\s*jazeera|aljazeera|sky\s*news|reuters|bloomberg|cnbc|msnbc|euronews|france\s*24|rt|cgtn|abc\s*news)\b)"},
    {"movies", "Movies", R"(\b(movie|movies|cinema|cine|cinemax|hbo|showtime|starz|film)\b)"},
    {"series", "Series", R"(\b(series|drama|sitcom|tv\s*series|comedy)\b)"},
    {"entertainment", "Entertainment", nullptr},
    {"kids", "Kids",
     R"(\b(kid|kids|cartoon|cartoons|nick|nickelodeon|disney|baby|child|children|cbeebies|boomerang|junior)\b)"},
    {"music", "Music", R"(\b(music|mtv|vh1|radio|tunes|hits|chart|top\s*40)\b)"},
    {"docs", "Documentary",
     R"(\b(doc|docs|documentary|history|nat\s*geo|geographic|discovery|animal\s*planet|smithsonian|crime|investigation)\b)"},
    {"religious", "Religious",
     R"(\b(relig|islam|islamic|christ|christian|church|god|gospel|bible|quran|qur.?an|allah|catholic|orthodox|prayer|salat|noor|iqraa|iqra)\b)"},
    {"adult", "Adult", R"(\b(adult|xxx|porn|18\+|playboy|brazzers|hustler|erotic|sex)\b)"},
    {"local", "Local / Regional", R"(\b(local|regional|state|province|county|city|community)\b)"},
    {"other", "Other", nullptr},
}};

const std::array<LanguageRow, 35> kLanguages{{
    {"en", "English", "US GB CA AU IE NZ", "us,usa,uk,gb,ca,au,ie,nz,eng,english"},
    {"ar", "Arabic", "SA AE EG KW QA MA DZ TN LB SY JO IQ YE BH OM PS LY SD",
     "ar,sa,ae,eg,kw,qa,arabic,arabe,arab,mbc"},
    {"fr", "French", "FR BE CH LU", "fr,fre,french,francais,français,be"},
    {"es", "Spanish", "ES MX AR CL CO PE VE EC UY PY BO DO CU GT HN SV NI CR PR PA",
     "es,spa,spanish,español,espanol,mx,latino,latin"},
    {"pt", "Portuguese", "PT BR", "pt,portuguese,portugues,br,bra"},
    {"it", "Italian", "IT", "it,italian,italiano"},
    {"de", "German", "DE AT", "de,ger,german,deutsch,at"},
    {"nl", "Dutch", "NL", "nl,dutch,nederlands"},
    {"tr", "Turkish", "TR", "tr,turkish,turk"},
    {"ru", "Russian", "RU", "ru,russian,rus"},
    {"pl", "Polish", "PL", "pl,polish,polski"},
    {"ro", "Romanian", "RO", "ro,romanian,romana"},
    {"el", "Greek", "GR CY", "gr,greek,el"},
    {"hi", "Hindi", "IN", "hi,hindi,in,india,desi"},
    {"ur", "Urdu", "PK", "ur,urdu,pk"},
    {"fa", "Persian", "IR", "fa,farsi,persian,iran"},
    {"he", "Hebrew", "IL", "he,heb,hebrew,iw,il,isr,israel,israeli,ישראל"},
    {"zh", "Chinese", "CN HK TW", "zh,chinese,cn,china,hk,tw"},
    {"ja", "Japanese", "JP", "ja,japanese,jp,japan"},
    {"ko", "Korean", "KR", "ko,korean,kr,korea"},
    {"vi", "Vietnamese", "VN", "vi,vietnamese,vn"},
    {"th", "Thai", "TH", "th,thai"},
    {"id", "Indonesian", "ID", "id,indonesia,indonesian"},
    {"sv", "Swedish", "SE", "sv,swedish,se"},
    {"no", "Norwegian", "NO", "no,norwegian"},
    {"da", "Danish", "DK", "dk,danish"},
    {"fi", "Finnish", "FI", "fi,finnish,suomi"},
    {"hu", "Hungarian", "HU", "hu,hungarian,magyar"},
    {"cs", "Czech", "CZ", "cz,czech,cesky"},
    {"bg", "Bulgarian", "BG", "bg,bulgarian"},
    {"uk", "Ukrainian", "UA", "ua,ukrainian"},
    {"sr", "Serbian", "RS", "rs,serbian,srpski"},
    {"hr", "Croatian", "HR", "hr,croatian"},
    {"al", "Albanian", "AL", "al,albanian,shqip"},
    {"other", "Other", "", ""},
}};

const char *const kAdultTextPattern =
    R"((?:^|\b)(adult|xxx+|porn|p[o0]rn|18\+|nsfw|hardcore|erotic|playboy|brazzers|hustler|naked|nude|hentai|cam ?(?:girls?|boys?))(?:\b|$))";

}  // namespace velmora::taxonomy
