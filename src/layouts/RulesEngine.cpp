#include "layouts/RulesEngine.hpp"

#include <algorithm>
#include <string>

namespace quillmar::RulesEngine {
namespace {

// A byte that is not part of well-formed UTF-8 becomes a value outside Unicode, so it can only ever
// match the same byte.
constexpr char32_t malformedBase = 0x110000;

// Decodes the next scalar value at `i` and advances past it.
char32_t nextScalar(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || i + length > s.size()) {
        ++i;
        return malformedBase + lead;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return malformedBase + lead;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return malformedBase + lead;
    }
    i += length;
    return value;
}

bool isTurkic(std::string_view locale) {
    const auto end = locale.find_first_of("_-.@");
    std::string language(locale.substr(0, end));
    for (char& c : language)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return language == "tr" || language == "az";
}

bool inRange(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// Upper and lower case alternate in these blocks: each capital sits at an even (or odd) code point
// and its small letter right after it.
bool pairedCapital(char32_t c, char32_t first, char32_t last, bool capitalsEven) {
    return inRange(c, first, last) && ((c % 2 == 0) == capitalsEven);
}

// Appends the case fold of one scalar value: lower case, with the few letters whose fold is longer
// (ß → ss) written out, so that "STRASSE" and "Straße" compare equal as Unicode full folding has it.
void appendFold(char32_t c, bool turkic, std::u32string& out) {
    if (inRange(c, U'A', U'Z')) {
        if (turkic && c == U'I')
            out += U'\u0131';
        else
            out += c + 32;
    } else if (c < 0x80) {
        out += c;
    } else if (c == 0x00B5) {
        out += U'\u03BC';
    } else if (inRange(c, 0x00C0, 0x00DE) && c != 0x00D7) {
        out += c + 32;
    } else if (c == 0x00DF || c == 0x1E9E) {
        out += U"ss";
    } else if (c == 0x0130) {
        out += turkic ? std::u32string(U"i") : std::u32string(U"i\u0307");
    } else if (c == 0x0149) {
        out += U"\u02BCn";
    } else if (c == 0x0178) {
        out += U'\u00FF';
    } else if (c == 0x017F) {
        out += U's';
    } else if (pairedCapital(c, 0x0100, 0x012F, true) || pairedCapital(c, 0x0132, 0x0137, true) ||
               pairedCapital(c, 0x0139, 0x0148, false) || pairedCapital(c, 0x014A, 0x0177, true) ||
               pairedCapital(c, 0x0179, 0x017E, false) || pairedCapital(c, 0x01CD, 0x01DC, false) ||
               pairedCapital(c, 0x01DE, 0x01EF, true) || pairedCapital(c, 0x01F8, 0x021F, true) ||
               pairedCapital(c, 0x0222, 0x0233, true)) {
        out += c + 1;
    } else if (c == 0x0386) {
        out += U'\u03AC';
    } else if (inRange(c, 0x0388, 0x038A)) {
        out += c + 37;
    } else if (c == 0x038C) {
        out += U'\u03CC';
    } else if (inRange(c, 0x038E, 0x038F)) {
        out += c + 63;
    } else if (inRange(c, 0x0391, 0x03A1) || inRange(c, 0x03A3, 0x03AB)) {
        out += c + 32;
    } else if (c == 0x03C2) {
        out += U'\u03C3';
    } else if (inRange(c, 0x0400, 0x040F)) {
        out += c + 80;
    } else if (inRange(c, 0x0410, 0x042F)) {
        out += c + 32;
    } else if (c == 0x04C0) {
        out += U'\u04CF';
    } else if (pairedCapital(c, 0x0460, 0x0481, true) || pairedCapital(c, 0x048A, 0x04BF, true) ||
               pairedCapital(c, 0x04C1, 0x04CE, false) || pairedCapital(c, 0x04D0, 0x052F, true) ||
               pairedCapital(c, 0x1E00, 0x1E95, true) || pairedCapital(c, 0x1EA0, 0x1EFF, true)) {
        out += c + 1;
    } else if (inRange(c, 0x0531, 0x0556)) {
        out += c + 48;
    } else if (c == 0x2126) {
        out += U'\u03C9';
    } else if (c == 0x212A) {
        out += U'k';
    } else if (c == 0x212B) {
        out += U'\u00E5';
    } else if (inRange(c, 0x2160, 0x216F)) {
        out += c + 16;
    } else if (inRange(c, 0x24B6, 0x24CF)) {
        out += c + 26;
    } else if (inRange(c, 0xFF21, 0xFF3A)) {
        out += c + 32;
    } else {
        out += c;
    }
}

std::u32string folded(std::string_view text, bool turkic) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        appendFold(nextScalar(text, i), turkic, out);
    return out;
}

bool containsFolded(const std::u32string& haystack, const std::u32string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

} // namespace

bool containsIgnoringCase(std::string_view text, std::string_view part, std::string_view locale) {
    const bool turkic = isTurkic(locale);
    return containsFolded(folded(text, turkic), folded(part, turkic));
}

std::optional<PlacementRule> rule(const ManagedWindow& window, const std::vector<PlacementRule>& rules,
                                  std::string_view locale) {
    const bool turkic = isTurkic(locale);
    // Folded once, when the first rule that names part of the title is met.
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
        if (!title)
            title = folded(window.title, turkic);
        // A rule that names part of the title beats any rule for the whole application.
        if (containsFolded(*title, folded(candidate.titleContains, turkic)))
            return candidate;
    }
    if (wholeApplication != nullptr)
        return *wholeApplication;
    return std::nullopt;
}

} // namespace quillmar::RulesEngine
