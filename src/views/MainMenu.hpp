#pragma once

// The program's main menu: "Quillmar" (About, Settings…, Quit) and "Edit" (undo, redo and the
// clipboard commands of the focused text field). An X11 desktop has no menu bar of the program's own,
// so it sits on the settings window, the one window with editable fields.

#include "models/Localizer.hpp"

#include <functional>

class QMenuBar;
class QWidget;

namespace quillmar {

struct MainMenuCommands {
    std::function<void()> about;
    std::function<void()> settings;
    std::function<void()> quit;
};

QMenuBar* makeMainMenu(QWidget* parent, const Localizer& localizer, const MainMenuCommands& commands);

} // namespace quillmar
