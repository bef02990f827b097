#include "layouts/RulesEngine.hpp"

#include <unicode/stringoptions.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace quillmar::RulesEngine {
namespace {

// A byte that is not part of well-formed UTF-8 becomes a value outside Unicode, so it can only ever
// match the same byte.
constexpr char32_t malformedBase = 0x110000;

bool isTurkic(std::string_view locale) {
    // ICU reads POSIX names ("tr_TR.UTF-8") and BCP 47 tags ("tr-TR") alike.
    UErrorCode status = U_ZERO_ERROR;
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    uloc_canonicalize(std::string(locale).c_str(), canonical, sizeof canonical, &status);
    char language[ULOC_LANG_CAPACITY] = {};
    uloc_getLanguage(canonical, language, sizeof language, &status);
    if (U_FAILURE(status))
        return false;
    const std::string_view name(language);
    return name == "tr" || name == "az";
}

// Appends the full case fold of one code point (ß → ss, ᾼ → αι); folding needs no context, so
// folding code point by code point equals folding the whole text.
void appendFold(UChar32 c, std::uint32_t options, std::u32string& out) {
    UChar source[U16_MAX_LENGTH];
    std::int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar folded[8]; // the longest full fold is three code points
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t count = u_strFoldCase(folded, 8, source, length, options, &status);
    if (U_FAILURE(status)) {
        out += static_cast<char32_t>(c);
        return;
    }
    for (std::int32_t i = 0; i < count;) {
        UChar32 f;
        U16_NEXT(folded, i, count, f);
        out += static_cast<char32_t>(f);
    }
}

std::u32string folded(std::string_view text, bool turkic) {
    const std::uint32_t options = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // ICU indexes with 32-bit integers; no title comes near that.
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
    std::u32string out;
    out.reserve(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0) {
            appendFold(c, options, out);
            continue;
        }
        for (std::int32_t k = start; k < i; ++k)
            out += malformedBase + bytes[k];
    }
    return out;
}

bool containsFolded(const std::u32string& haystack, const std::u32string& needle) {
    // Every text, the empty one too, contains the empty text.
    return haystack.find(needle) != std::u32string::npos;
}

} // namespace

bool containsIgnoringCase(std::string_view text, std::string_view part, std::string_view locale) {
    const bool turkic = isTurkic(locale);
    return containsFolded(folded(text, turkic), folded(part, turkic));
}

std::optional<PlacementRule> rule(const ManagedWindow& window, const std::vector<PlacementRule>& rules,
                                  std::string_view locale) {
    // The locale is read, and the title folded, once the first rule that names part of the title is met:
    // most windows meet none, and every pass asks for every window.
    std::optional<bool> turkic;
    std::optional<std::u32string> title;
    const PlacementRule* wholeApplication = nullptr;
    for (const PlacementRule& candidate : rules) {
        if (!candidate.enabled || candidate.bundle != window.bundle)
            continue;
        if (candidate.titleContains.empty()) {
            if (wholeApplication == nullptr)
                wholeApplication = &candidate;
            continue;
        }
        if (!title) {
            turkic = isTurkic(locale);
            title = folded(window.title, *turkic);
        }
        // A rule that names part of the title beats any rule for the whole application.
        if (containsFolded(*title, folded(candidate.titleContains, *turkic)))
            return candidate;
    }
    if (wholeApplication != nullptr)
        return *wholeApplication;
    return std::nullopt;
}

} // namespace quillmar::RulesEngine
