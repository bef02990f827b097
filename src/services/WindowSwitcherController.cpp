#include "services/WindowSwitcherController.hpp"

#include "services/SwitcherEntries.hpp"
#include "services/SwitcherGrid.hpp"
#include "services/SwitcherPanelPlan.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace quillmar {
namespace {

// Application icons are read once per opening at this size in pixels, the size an application icon is
// drawn at when shown unscaled.
constexpr int iconSize = 32;
constexpr double noticeHeight = 28;

} // namespace

WindowSwitcherController::WindowSwitcherController(SwitcherPort& coordinator, SwitcherPlatform platform,
                                                   SwitcherViewPort& view, const Localizer& localizer)
    : coordinator_(coordinator), platform_(platform), view_(view), localizer_(localizer) {}

WindowSwitcherController::~WindowSwitcherController() {
    dismiss();
}

void WindowSwitcherController::show() {
    if (open_) {
        move(SwitcherLogic::Direction::next);
        return;
    }
    SwitcherEntries::Sources sources;
    sources.windows = coordinator_.currentWindows();
    if (const auto& focused = coordinator_.focusedWindow())
        sources.focused = focused->id;
    sources.visible = WindowServer::visibleWindows(platform_.windowList);
    sources.all = WindowServer::allWindows(platform_.windowList);
    sources.applications = coordinator_.applicationsWithoutWindows({});
    entries_ = SwitcherEntries::collect(sources, localizer_);
    if (entries_.empty())
        return;
    selection_ = entries_.size() >= 2 ? 1 : 0;
    build(sources.visible);
}

void WindowSwitcherController::build(const std::vector<WindowServer::VisibleWindow>& visible) {
    const std::vector<ScreenDescription> screens = platform_.screens.screens();
    const auto screen = switcherScreen(screens, platform_.pointer.location());
    if (!screen) {
        entries_.clear();
        return;
    }
    const bool notice = !platform_.capture.captureGranted();
    const SwitcherGrid grid =
        switcherGrid(static_cast<int>(entries_.size()), screen->visibleFrame.size, notice ? noticeHeight : 0);
    entries_.resize(static_cast<std::size_t>(grid.shown));
    columns_ = grid.columns;
    // A grid of a single tile cannot hold the second entry the selection starts on.
    selection_ = std::min(selection_, grid.shown - 1);
    fillIcons();

    const Rect frame = switcherPanelFrame(grid, screen->visibleFrame, screens);
    // Before the panel shows: whoever lets go of the shortcut as soon as it appears has held it, and
    // read after the panel's build (long with many windows) the release would pass for a quick tap,
    // leaving the panel open with the keyboard held.
    startReleaseTracking();
    std::optional<std::string> noticeText;
    if (notice)
        noticeText = localizer_.text(
            "Screen Recording is off, so thumbnails are app icons. Enable it in Settings → General.");
    view_.open(switcherPanelPlan(grid, entries_, selection_, frame, std::move(noticeText)),
               [alive = guard_.weak(), this](int index) {
                   if (alive)
                       activate(index);
               });
    open_ = true;
    panelFrame_ = frame;

    platform_.keyboard.grab(
        [alive = guard_.weak(), this](const KeyPress& key) {
            if (alive)
                handle(key);
        },
        [alive = guard_.weak(), this] {
            if (alive)
                dismiss();
        },
        KeyboardGrab::wholeScreen);
    grabbing_ = true;
    watchClicks();
    if (platform_.capture.captureGranted())
        startCaptures(visible);
}

AppIcon WindowSwitcherController::icon(std::int32_t pid) {
    if (auto own = platform_.icons.icon(pid, iconSize))
        return std::move(*own);
    return platform_.icons.genericIcon();
}

void WindowSwitcherController::fillIcons() {
    // Several entries of one application share its icon; it is read once.
    std::map<std::int32_t, AppIcon> read;
    for (WindowSwitcherEntry& entry : entries_) {
        auto found = read.find(entry.pid);
        if (found == read.end())
            found = read.emplace(entry.pid, icon(entry.pid)).first;
        entry.icon = found->second;
    }
}

void WindowSwitcherController::dismiss() {
    captureTasks_.clear();
    if (clickMonitor_)
        platform_.events.removeMonitor(*std::exchange(clickMonitor_, std::nullopt));
    if (std::exchange(grabbing_, false))
        platform_.keyboard.release();
    for (const EventMonitorToken token : std::exchange(releaseMonitors_, {}))
        platform_.events.removeMonitor(token);
    releaseModifiers_ = 0;
    if (std::exchange(open_, false))
        view_.close();
    entries_.clear();
}

} // namespace quillmar
