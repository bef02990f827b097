/*
 * Builds the menu bar and wires its items: the program menu runs the caller's callbacks, the edit
 * menu acts on whichever widget has the focus when an item is triggered. The callbacks are copied
 * into the connections, and these end with the bar, which is their context object. Labels are
 * looked up once, during the build.
 */
#include "views/MainMenu.hpp"

#include "views/QtText.hpp"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

namespace quillmar {

namespace {

// Text fields answer these by slots of the same names; any other focused widget ignores them.
void sendToFocusedField(const char* slot) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    // The lookup wants the full signature, "cut()", while the call below takes the bare name.
    // Looking first avoids the warning Qt prints when a method does not exist.
    const QByteArray signature = QByteArray(slot) + "()";
    if (focused->metaObject()->indexOfSlot(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focused, slot);
}

} // namespace

QMenuBar* makeMainMenu(QWidget* parent, const Localizer& localizer, const MainMenuCommands& commands) {
    const auto text = [&](std::string_view key) { return menuText(localizer.text(key)); };
    auto* bar = new QMenuBar(parent);

    QMenu* program = bar->addMenu(QStringLiteral("Quillmar"));
    QObject::connect(program->addAction(text("About Quillmar")), &QAction::triggered, bar, commands.about);
    QAction* settings = program->addAction(text("Settings…"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, bar, commands.settings);
    program->addSeparator();
    QAction* quit = program->addAction(text("Quit Quillmar"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, bar, commands.quit);

    QMenu* edit = bar->addMenu(text("Edit"));
    struct EditCommand {
        const char* title;
        QKeySequence keys;
        const char* slot;
    };
    // Titles are localizer keys; a null title stands for a separator. The slot names are resolved
    // as strings at run time, so a misspelt one compiles and then does nothing.
    const EditCommand editCommands[] = {
        {"Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"},
        {"Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redo"},
        {nullptr, {}, nullptr},
        {"Cut", QKeySequence(Qt::CTRL | Qt::Key_X), "cut"},
        {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "copy"},
        {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "paste"},
        {"Select All", QKeySequence(Qt::CTRL | Qt::Key_A), "selectAll"},
    };
    for (const EditCommand& command : editCommands) {
        if (!command.title) {
            edit->addSeparator();
            continue;
        }
        QAction* action = edit->addAction(text(command.title));
        action->setShortcut(command.keys);
        // The slot name is captured by value because `command` refers to an array that is gone
        // once this function returns; the string literal it points to lives on.
        QObject::connect(action, &QAction::triggered, bar,
                         [slot = command.slot] { sendToFocusedField(slot); });
    }
    return bar;
}

} // namespace quillmar
