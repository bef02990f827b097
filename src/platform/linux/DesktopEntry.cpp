/*
 * Turns the text of a desktop entry file into a DesktopEntry and converts string values to and
 * from their escaped form. DesktopEntry::parse walks the text line by line and hands the key and
 * value pairs of the one group to a Reader, which holds the plain fields as optionals until
 * finish() applies the defaults. Values are unescaped once, as they are stored, so callers see
 * plain text. escapeValue serves code that writes an entry.
 */
#include "platform/linux/DesktopEntry.hpp"

namespace quillmar {

namespace {

std::string_view trimmed(std::string_view text) {
    // The carriage return is in the set because lines are cut at '\n' alone; a file with Windows
    // line ends would otherwise keep it in its values.
    static constexpr std::string_view blank = " \t\r";
    const auto first = text.find_first_not_of(blank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// The first occurrence of a key wins; the format allows only one.
void keep(std::optional<std::string>& field, std::string_view value) {
    // An empty value still fills the field, so after "Name=" a later line with the same key is
    // ignored too.
    if (!field)
        field = unescapeValue(value);
}

struct Reader {
    DesktopEntry entry;
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> hidden;
    std::optional<std::string> terminal;

    void take(std::string_view key, std::string_view value) {
        // Keys are matched whole, so a translated "Name[de]" falls through and cannot replace the
        // name.
        if (key == "Type")
            keep(type, value);
        else if (key == "Name")
            keep(name, value);
        else if (key == "Exec")
            keep(entry.exec, value);
        else if (key == "TryExec")
            keep(entry.tryExec, value);
        else if (key == "StartupWMClass")
            keep(entry.startupWMClass, value);
        else if (key == "Icon")
            keep(entry.icon, value);
        else if (key == "Hidden")
            keep(hidden, value);
        else if (key == "Terminal")
            keep(terminal, value);
    }

    DesktopEntry finish() && {
        entry.type = type.value_or("");
        entry.name = name.value_or("");
        // An absent key and any text but exactly "true" both give false.
        entry.hidden = hidden == "true";
        entry.terminal = terminal == "true";
        return std::move(entry);
    }
};

} // namespace

std::string unescapeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 >= value.size()) {
            out.push_back(c);
            continue;
        }
        switch (value[i + 1]) {
        case 's':
            out.push_back(' ');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case '\\':
            out.push_back('\\');
            break;
        default:
            out.push_back('\\');
            out.push_back(value[i + 1]);
            break;
        }
        // Steps over the second character of the pair, so an escaped backslash followed by n gives
        // a backslash and an n, not a line break.
        ++i;
    }
    return out;
}

std::string escapeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text) {
    Reader reader;
    bool seen = false;
    bool inside = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A repeated group is not allowed; only the first one is read.
            inside = !seen && line == "[Desktop Entry]";
            seen = seen || inside;
            continue;
        }
        // Splits at the first '=', so "Exec=app --size=2" keeps "app --size=2" as its value.
        const auto equals = line.find('=');
        if (!inside || equals == std::string_view::npos)
            continue;
        reader.take(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
    // A group without keys still yields an entry, with an empty type and name.
    if (!seen)
        return std::nullopt;
    return std::move(reader).finish();
}

} // namespace quillmar
