/*
 * Keeps one menu for the tray icon and refills it each time it is about to show. Every item's
 * action carries an index into actions_, and a triggered action finds its command there, so the
 * menu, its submenus and that list are always emptied and rebuilt together. Connections and
 * delayed calls use context_ as their receiver, so destroying it cuts them all off. Commands go to
 * the coordinator, except quitting, which goes to the program host.
 */
#include "views/StatusMenuView.hpp"

#include "app/CoordinatorViewPort.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <cassert>

namespace quillmar {

namespace {

// Long enough for the menu to have closed: the switcher must not open while it tracks the pointer.
constexpr int afterClosingMilliseconds = 150;

bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

StatusMenuView::StatusMenuView(CoordinatorViewPort& coordinator, SystemWorkspace& workspace,
                               ProgramHost& program, const Localizer& localizer)
    : coordinator_(coordinator), workspace_(workspace), program_(program), localizer_(localizer),
      context_(std::make_unique<QObject>()) {
    // Has no parent, and the tray icon does not take ownership of it, so the destructor deletes
    // it.
    menu_ = new QMenu();
    QObject::connect(menu_, &QMenu::aboutToShow, context_.get(), [this] { menuWillOpen(); });
}

StatusMenuView::~StatusMenuView() {
    // The icon goes before the menu it refers to.
    item_.reset();
    context_.reset(); // first: no delayed command runs after this
    for (QMenu* submenu : submenus_)
        delete submenu;
    delete menu_;
}

void StatusMenuView::setVisible(bool visible) {
    // Asking for the present state again changes nothing, so no second icon is made.
    if (visible == static_cast<bool>(item_))
        return;
    if (!visible) {
        item_.reset();
        return;
    }
    item_ = std::make_unique<QSystemTrayIcon>();
    item_->setIcon(trayIcon());
    item_->setToolTip(QStringLiteral("Quillmar"));
    item_->setContextMenu(menu_);
    // A right click opens the context menu by itself; a left click opens the same menu.
    QObject::connect(item_.get(), &QSystemTrayIcon::activated, context_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Other reasons are ignored; reacting to the right click as well would
                         // open the menu a second time.
                         if (reason == QSystemTrayIcon::Trigger)
                             menu_->popup(QCursor::pos());
                     });
    item_->show();
}

bool StatusMenuView::hasItem() const {
    return item_ && QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusMenuView::menuWillOpen() {
    assert(onMainThread());
    menu_->clear();
    // clear() deletes the menu's own actions, but QMenu does not own submenus added to it, so
    // these are deleted by hand.
    for (QMenu* submenu : submenus_)
        delete submenu;
    submenus_.clear();
    // Tags are indices into this list and must start from 0 again with the new entries.
    actions_.clear();
    const StatusMenuState state = readStatusMenuState(coordinator_, workspace_);
    for (const MenuEntry& entry : buildStatusMenu(state, localizer_))
        add(*menu_, entry);
}

void StatusMenuView::add(QMenu& parent, const MenuEntry& entry) {
    switch (entry.kind) {
    case MenuEntry::Kind::separator:
        parent.addSeparator();
        return;
    case MenuEntry::Kind::submenu: {
        auto* submenu = new QMenu(menuText(entry.title));
        submenus_.push_back(submenu);
        parent.addMenu(submenu);
        submenu->menuAction()->setEnabled(entry.enabled);
        for (const MenuEntry& child : entry.children)
            add(*submenu, child);
        return;
    }
    case MenuEntry::Kind::item: {
        // Only items take a tag; separators and submenus do not. Without the permission, the
        // accessibility item gets 0, the separator nothing and the switcher 1. Items in submenus
        // go on with the same count.
        const int tag = static_cast<int>(actions_.size());
        actions_.push_back(entry.command);
        // The label after a tab is drawn in the menu's right-aligned shortcut column; as text only, because
        // a key sequence set on the action would become a live shortcut of this program.
        QString text = menuText(entry.title);
        if (!entry.shortcut.empty())
            text += QLatin1Char('\t') + menuText(entry.shortcut);
        QAction* action = parent.addAction(text);
        action->setData(tag);
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checkable);
        // After setCheckable(), since an action that is not checkable ignores it.
        action->setChecked(entry.checked);
        QObject::connect(action, &QAction::triggered, context_.get(), [this, tag] { invoke(tag); });
        return;
    }
    }
}

void StatusMenuView::invoke(int tag) {
    assert(onMainThread());
    if (tag < 0 || static_cast<std::size_t>(tag) >= actions_.size())
        return;
    // A copy, so the command stays valid if the list is rebuilt while it runs.
    const MenuCommand command = actions_[static_cast<std::size_t>(tag)];
    if (const auto* fixed = std::get_if<menu::RunFixed>(&command); fixed && fixed->afterClosing) {
        // The identifier is copied into a string for the wait, and the call is dropped if the view
        // is destroyed before the time is up.
        QTimer::singleShot(afterClosingMilliseconds, context_.get(),
                           [this, action = std::string(fixed->action)] { coordinator_.runShortcut(action); });
        return;
    }
    // Handled before perform(), which does nothing for this command.
    if (std::holds_alternative<menu::Quit>(command)) {
        program_.terminate();
        return;
    }
    perform(command, coordinator_);
}

} // namespace quillmar
