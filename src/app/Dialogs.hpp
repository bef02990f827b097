#pragma once

// The save and open panels and the confirmation alert of the settings commands.
//
// Each call shows its window and returns at once; the answer comes through the completion, called
// exactly once on the main loop (never inside the call), also when the window goes away unanswered.
// The coordinator never waits inside a nested event loop for it. The program entry implements it with
// Qt dialogs; tests with a scripted fake.
//
// What an implementation must do:
// - saveFile: a save panel proposing `proposedName`, offering only files of `kind`; the chosen file,
//   or none when cancelled; replacing an existing file is confirmed by the panel;
// - openFile: an open panel for one existing file of `kind`; the file, or none when cancelled;
// - confirm: an alert with the message, the informative text and the buttons in order (a destructive
//   one marked as such, the last one also answering Escape); the index of the chosen button, or none
//   when the alert closes any other way.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

enum class FileKind {
    json, // "*.json", application/json
};

struct SavePanel {
    std::string proposedName;
    FileKind kind = FileKind::json;

    friend bool operator==(const SavePanel&, const SavePanel&) = default;
};

struct OpenPanel {
    FileKind kind = FileKind::json;

    friend bool operator==(const OpenPanel&, const OpenPanel&) = default;
};

struct AlertButton {
    std::string title;
    bool destructive = false;

    friend bool operator==(const AlertButton&, const AlertButton&) = default;
};

struct Alert {
    std::string message;
    std::string informative;
    std::vector<AlertButton> buttons;

    friend bool operator==(const Alert&, const Alert&) = default;
};

class Dialogs {
public:
    using FileChosen = std::function<void(std::optional<std::filesystem::path>)>;
    using ButtonChosen = std::function<void(std::optional<std::size_t>)>;

    virtual ~Dialogs() = default;

    virtual void saveFile(const SavePanel& panel, FileChosen done) = 0;
    virtual void openFile(const OpenPanel& panel, FileChosen done) = 0;
    virtual void confirm(const Alert& alert, ButtonChosen done) = 0;
};

} // namespace quillmar
