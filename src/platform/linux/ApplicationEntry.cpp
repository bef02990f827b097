/*
 * Tests a desktop entry step by step and returns at the first failure with its reason, so an
 * application and a refusal never come together.
 */
#include "platform/linux/ApplicationEntry.hpp"

#include "platform/linux/ExecLine.hpp"

namespace quillmar {

ApplicationVerdict applicationEntry(const DesktopEntry& entry, std::string id, std::filesystem::path path,
                                    const ProgramTest& installed) {
    if (entry.type != "Application")
        return {std::nullopt, "not an application"};
    if (entry.hidden)
        return {std::nullopt, "hidden"};
    if (entry.terminal)
        return {std::nullopt, "runs in a terminal"};
    // An entry without TryExec passes unasked; the program its Exec names is not looked up here.
    if (entry.tryExec && !installed(*entry.tryExec))
        return {std::nullopt, "its program " + *entry.tryExec + " is not installed"};
    if (!entry.exec)
        return {std::nullopt, "no command line"};
    ExecLine command = ExecLine::split(*entry.exec);
    if (command.refusal != ExecRefusal::none)
        return {std::nullopt, "command line refused: " + std::string(describe(command.refusal))};
    // A missing icon becomes an empty string, and the refusal stays empty on success.
    return {InstalledApplication{std::move(id), entry.name, std::move(command.arguments), std::move(path),
                                 entry.icon.value_or("")},
            {}};
}

} // namespace quillmar
