#include "platform/x11/X11Text.hpp"

namespace quillmar {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// What starts at one offset: a well-formed character of `length` bytes, or an ill-formed part of
// `length` bytes (the lead and the continuation bytes that still fitted it), which `atEnd` says the
// text's end interrupted.
struct Scan {
    std::size_t length = 1;
    bool valid = true;
    bool atEnd = false;
};

Scan scanAt(std::string_view s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c < 0x80)
        return {};
    std::size_t length = 0;
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size())
            return {i, false, true};
        const auto next = static_cast<unsigned char>(s[at + i]);
        const bool fits = i == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
        if (!fits)
            return {i, false, false};
    }
    return {length, true, false};
}

} // namespace

std::string validUTF8(std::string_view bytes, bool cut) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Scan scan = scanAt(bytes, at);
        if (scan.valid)
            out.append(bytes.substr(at, scan.length));
        else if (scan.atEnd && cut)
            break;
        else
            out.append(replacement);
        at += scan.length;
    }
    return out;
}

std::string latin1ToUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace quillmar
