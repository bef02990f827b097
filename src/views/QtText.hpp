#pragma once

// Our UTF-8 texts as Qt strings. Texts from other programs (window titles, names of layouts, groups and
// workspaces) reach menus and buttons through menuText, so an '&' in them shows as itself instead of
// marking a mnemonic.

#include <QString>

#include <string_view>

namespace quillmar {

inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString menuText(std::string_view text) {
    return qtText(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace quillmar
