/*
 * Starts the program at login by keeping a desktop entry in the user's autostart folder. The file
 * itself is the only record: registerItem() writes it, unregisterItem() removes it, and status()
 * reads it back on each call, so changes made by other programs are seen. Registering and
 * unregistering return nothing on success and a readable reason on failure.
 */
#include "platform/linux/LinuxLoginItem.hpp"

#include "platform/AtomicFile.hpp"
#include "platform/ConfigHome.hpp"
#include "platform/linux/DesktopEntry.hpp"
#include "platform/linux/ExecLine.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillmar {

namespace {

namespace fs = std::filesystem;

// An autostart entry is a few lines; anything far larger is not ours.
constexpr std::size_t entryLimit = 64 * 1024;

} // namespace

LinuxLoginItem::LinuxLoginItem(std::optional<fs::path> folder, std::optional<fs::path> executable)
    : folder_(std::move(folder)), executable_(std::move(executable)) {}

LinuxLoginItem LinuxLoginItem::fromEnvironment() {
    return LinuxLoginItem(autostartFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                          runningExecutable());
}

std::optional<fs::path> LinuxLoginItem::autostartFolder(const char* xdgConfigHome, const char* home) {
    const auto config = configHome(xdgConfigHome, home);
    return config ? std::optional(*config / "autostart") : std::nullopt;
}

std::optional<fs::path> LinuxLoginItem::runningExecutable() {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    // A program file replaced or removed since it started reads as "… (deleted)", which is no file.
    if (error || !path.is_absolute() || !fs::is_regular_file(path, error))
        return std::nullopt;
    return path;
}

// Quoting happens in two layers, undone in reverse on reading. For /opt/a$b/q, join() gives
// "/opt/a\$b/q" with the quotes and escapeValue() doubles the backslash; a reader first halves it,
// then takes \$ as a plain '$'.
std::string LinuxLoginItem::entryText(const fs::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillmar\n"
           "Exec=" +
           escapeValue(ExecLine::join({executable.string()})) +
           "\n"
           "Terminal=false\n";
}

std::optional<fs::path> LinuxLoginItem::entry() const {
    if (!folder_)
        return std::nullopt;
    return *folder_ / entryName;
}

LoginItemStatus LinuxLoginItem::status() {
    if (!executable_)
        return LoginItemStatus::notFound;
    const auto path = entry();
    if (!path)
        return LoginItemStatus::notRegistered;
    const FileContents contents = readRegularFile(*path, entryLimit);
    if (!contents.bytes)
        return LoginItemStatus::notRegistered;
    const auto parsed = DesktopEntry::parse(*contents.bytes);
    // An entry marked Hidden is present but switched off, so it counts as not registered.
    return parsed && !parsed->hidden ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<std::string> LinuxLoginItem::registerItem() {
    if (!executable_)
        return "the program's own file could not be found";
    const auto path = entry();
    if (!path)
        return "there is no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)";
    // The folder may not exist yet and must be there before the file is written into it.
    if (auto failure = makeFolder(*folder_))
        return "the folder " + folder_->string() + " could not be made: " + failure->description;
    // The text has no Hidden key, so a successful write also turns a hidden entry back on.
    if (auto failure = writeAtomically(*path, entryText(*executable_)))
        return path->string() + " could not be written: " + failure->description;
    return std::nullopt;
}

std::optional<std::string> LinuxLoginItem::unregisterItem() {
    const auto path = entry();
    // Without a folder there is no entry to remove, which counts as success.
    if (!path || ::unlink(path->c_str()) == 0)
        return std::nullopt;
    // Saved at once, since later library calls may change errno.
    const int error = errno;
    // An entry already gone is the wanted outcome.
    if (error == ENOENT)
        return std::nullopt;
    return path->string() + " could not be removed: " + std::generic_category().message(error);
}

} // namespace quillmar
