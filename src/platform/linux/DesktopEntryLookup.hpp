#pragma once

// One search of the desktop entry files for the application behind a window-class identifier, an entry
// at a time: a caller on the loop reads one entry per turn, so a folder full of entries (or one huge
// file) never holds the loop for long.

#include "platform/InstalledApplications.hpp"
#include "platform/Log.hpp"
#include "platform/linux/ApplicationEntry.hpp"
#include "platform/linux/DesktopFiles.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

class DesktopEntryLookup {
public:
    // `files` in precedence order. Entries passed over are logged under `category`.
    DesktopEntryLookup(std::vector<DesktopFile> files, std::string identifier, ProgramTest installed,
                       Log& log, std::string category);

    // Reads the next entry. False once the answer is known.
    bool step();
    bool finished() const;

    // The first usable entry whose StartupWMClass equals the identifier; else the first whose id does.
    // Final once finished.
    const std::optional<InstalledApplication>& answer() const { return answer_; }

private:
    void passOver(const DesktopFile& file, const std::string& why);

    std::vector<DesktopFile> files_;
    std::string identifier_;
    ProgramTest installed_;
    Log& log_;
    std::string category_;
    std::size_t next_ = 0;
    bool byClass_ = false;
    std::optional<InstalledApplication> answer_;
};

} // namespace quillmar
