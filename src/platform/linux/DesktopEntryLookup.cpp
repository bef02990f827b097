/*
 * Searches a list of desktop entry files for an application, reading at most one file per step().
 * A usable match by window class ends the search at once, while a match by id is only held in
 * answer_ until the list runs out, since a later file may still match by class.
 */
#include "platform/linux/DesktopEntryLookup.hpp"

#include "platform/linux/DesktopEntry.hpp"

namespace quillmar {

DesktopEntryLookup::DesktopEntryLookup(std::vector<DesktopFile> files, std::string identifier,
                                       ProgramTest installed, Log& log, std::string category)
    : files_(std::move(files)), identifier_(std::move(identifier)), installed_(std::move(installed)),
      log_(log), category_(std::move(category)) {}

bool DesktopEntryLookup::finished() const {
    return byClass_ || next_ >= files_.size();
}

void DesktopEntryLookup::passOver(const DesktopFile& file, const std::string& why) {
    log_.write(category_, LogLevel::info,
               "Passed over " + file.path.string() + " for " + identifier_ + ": " + why);
}

bool DesktopEntryLookup::step() {
    if (finished())
        return false;
    const DesktopFile& file = files_[next_++];
    FileContents contents = readEntryText(file.path);
    if (!contents.bytes) {
        // Gone since the folder was listed: nothing to say.
        if (!contents.missing)
            passOver(file, contents.failure);
        return !finished();
    }
    const auto entry = DesktopEntry::parse(*contents.bytes);
    if (!entry)
        return !finished();
    // An entry without StartupWMClass compares unequal, as an empty optional differs from any
    // string.
    const bool byClass = entry->startupWMClass == identifier_;
    // Once an id match is held, only a class match is worth checking, and it replaces the held
    // answer.
    if (!byClass && (answer_ || file.id != identifier_))
        return !finished();
    auto verdict = applicationEntry(*entry, file.id, file.path, installed_);
    if (!verdict.application) {
        // A refused entry leaves an earlier id match in place.
        passOver(file, verdict.refusal);
        return !finished();
    }
    answer_ = std::move(verdict.application);
    byClass_ = byClass;
    return !finished();
}

} // namespace quillmar
