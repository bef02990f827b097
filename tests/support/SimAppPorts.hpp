/*
 * Stands in for what surrounds the coordinator and keeps counts, lists and current state for tests
 * to read. Program events and scripted dialog answers are posted to the loop, so a test has to
 * turn it before they take effect, while the settings window's closing handlers run inside
 * close(). The feature and dialog fakes also work in the other direction: tests reach the monitors
 * through kept pointers and can answer an open dialog by hand.
 */
#pragma once

// Recording fakes of the ports above the coordinator: the program host, the settings window, the
// tray menu, the interactive features and the dialogs. Each keeps what it was asked to do; events reach the
// coordinator on a later loop turn, as a real host delivers them.

#include "app/AppCoordinator.hpp"
#include "app/Dialogs.hpp"
#include "app/ProgramHost.hpp"
#include "app/SettingsHost.hpp"
#include "app/StatusMenu.hpp"
#include "runtime/Loop.hpp"
#include "services/InteractiveFeatures.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillmar::testing {

// Handlers keyed by an event, ended by their subscriptions.
template <class Event>
class Handlers {
    // Kept apart from Handlers so that a subscription can refer to it weakly.
    struct Table {
        // Ids only go up and are not used again, so an old subscription can't remove a newer
        // handler.
        std::uint64_t next = 1;
        std::map<std::uint64_t, std::pair<Event, std::function<void()>>> entries;
    };

public:
    Subscription add(Event event, std::function<void()> handler) {
        const auto id = table_->next++;
        table_->entries.emplace(id, std::make_pair(event, std::move(handler)));
        // The weak pointer lets a subscription outlive the Handlers object: once the table is
        // gone, ending it does nothing.
        return Subscription([weak = std::weak_ptr<Table>(table_), id] {
            if (const auto table = weak.lock())
                table->entries.erase(id);
        });
    }

    // Calls the handlers for one event in the order they were added, because the map is sorted by
    // rising id. Handlers may add or end subscriptions while this runs.
    void call(Event event) {
        // The ids are collected first, since a handler that changes the map would disturb a loop
        // running over it. A handler added during the call is not in this list and waits for the
        // next event.
        std::vector<std::uint64_t> ids;
        for (const auto& [id, entry] : table_->entries)
            if (entry.first == event)
                ids.push_back(id);
        for (const auto id : ids) {
            const auto found = table_->entries.find(id);
            // An earlier handler in this round ended this subscription, so it must not be called
            // any more.
            if (found == table_->entries.end())
                continue;
            // Called through a copy, because a handler may end its own subscription and so erase
            // the stored function while it is still running.
            auto handler = found->second.second;
            handler();
        }
    }

    std::size_t count() const { return table_->entries.size(); }

private:
    std::shared_ptr<Table> table_ = std::make_shared<Table>();
};

class RecordingProgramHost final : public ProgramHost {
public:
    explicit RecordingProgramHost(Loop& loop) : loop_(loop) {}

    bool isActive() override { return active; }
    // Takes effect at once but posts no event; a test that wants observers to hear of it calls
    // post() as well.
    void activate() override {
        ++activations;
        active = true;
    }
    void yieldActivation(std::int32_t pid) override { yields.push_back(pid); }
    void setActivationPolicy(ActivationPolicy policy) override { policies.push_back(policy); }
    void setAppearance(Appearance appearance) override { appearances.push_back(appearance); }
    void terminate() override { ++terminations; }
    Subscription observe(ProgramEvent event, std::function<void()> handler) override {
        return handlers.add(event, std::move(handler));
    }

    // The event happens; its observers hear of it on a later turn.
    void post(ProgramEvent event) {
        // The observers are looked up when the turn comes, so one that unsubscribes after post()
        // is not called. The host must still exist at that time.
        loop_.post([this, event] { handlers.call(event); });
    }

    bool active = false;
    int activations = 0;
    int terminations = 0;
    std::vector<std::int32_t> yields;
    std::vector<ActivationPolicy> policies;
    std::vector<Appearance> appearances;
    Handlers<ProgramEvent> handlers;

private:
    Loop& loop_;
};

class RecordingSettingsHost final : public SettingsHost {
public:
    void build(AppCoordinator&, const SettingsWindowSpec& built) override {
        ++builds;
        spec = built;
    }
    void show() override {
        ++shows;
        visible = true;
    }
    // Closing a window that isn't visible does nothing, so neither the handlers nor the count see
    // a second close.
    void close() override {
        if (!visible)
            return;
        // Handlers run while the window still counts as visible, so isVisible() is true inside
        // them. The key is always 0, as there is just one kind of event here.
        willClose.call(0);
        visible = false;
        ++closes;
    }
    bool isVisible() const override { return visible; }
    bool hasAttachedSheet() const override { return sheet; }
    Subscription onWillClose(std::function<void()> handler) override {
        return willClose.add(0, std::move(handler));
    }

    int builds = 0;
    int shows = 0;
    int closes = 0;
    bool visible = false;
    bool sheet = false;
    SettingsWindowSpec spec;
    Handlers<int> willClose;
};

class RecordingStatusMenu final : public StatusMenu {
public:
    explicit RecordingStatusMenu(bool trayAvailable) : trayAvailable_(trayAvailable) {}

    void setVisible(bool visible) override {
        calls.push_back(visible);
        // Without a tray the request is still recorded, but no item appears: setVisible(true) then
        // leaves hasItem() false.
        item = visible && trayAvailable_;
    }
    bool hasItem() const override { return item; }

    // Whether an item exists now, as opposed to `calls`, which keeps what was asked for.
    bool item = false;
    std::vector<bool> calls;

private:
    bool trayAvailable_;
};

class RecordingDragMonitor final : public DragMonitor {
public:
    void start() override {
        ++starts;
        watching = true;
    }
    // Also ends the press and counts as a preview cancel, so previewCancels is the sum of stops
    // and direct cancelPreview() calls.
    void stop() override {
        ++stops;
        watching = false;
        isPressed = false;
        ++previewCancels;
    }
    void cancelPreview() override { ++previewCancels; }
    bool pressed() const override { return isPressed; }

    bool watching = false;
    bool isPressed = false;
    int starts = 0;
    int stops = 0;
    int previewCancels = 0;
};

class RecordingStackHover final : public StackHoverMonitor {
public:
    void clearGroups() override { calls.push_back("clearGroups"); }
    void dismiss() override { calls.push_back("dismiss"); }
    void schedulePromotion() override { calls.push_back("schedulePromotion"); }
    void updateMonitoring() override { calls.push_back("updateMonitoring"); }
    // Only the stacks are kept; the frame results are ignored. Each call adds one entry, even when
    // the batch has no stacks.
    void placed(const std::vector<FrameResult>&, const std::vector<StackPlacement>& stacks) override {
        calls.push_back("placed");
        placedStacks.push_back(stacks);
    }
    void reconcile(const std::vector<ManagedWindow>&) override { calls.push_back("reconcile"); }

    std::vector<std::string> calls;
    // The stacks of each finished batch.
    std::vector<std::vector<StackPlacement>> placedStacks;
};

class RecordingSwitcher final : public WindowSwitcher {
public:
    void show() override { ++shows; }
    int shows = 0;
};

// Makes recording monitors and keeps a pointer to each (owned by the coordinator).
class RecordingFeatures final : public InteractiveFeatures {
public:
    std::unique_ptr<DragMonitor> makeDragMonitor(DragSnapPort&) override {
        auto made = std::make_unique<RecordingDragMonitor>();
        // The pointer is taken before ownership passes to the caller. Making another monitor
        // points it at the new one.
        drag = made.get();
        return made;
    }
    std::unique_ptr<StackHoverMonitor> makeStackHoverMonitor(StackHoverPort&) override {
        auto made = std::make_unique<RecordingStackHover>();
        hover = made.get();
        return made;
    }
    std::unique_ptr<WindowSwitcher> makeWindowSwitcher(SwitcherPort&) override {
        auto made = std::make_unique<RecordingSwitcher>();
        switcher = made.get();
        return made;
    }

    // These three are null until the matching factory has been called, and may be used only while
    // the made object is alive. They are not reset when its owner destroys it.
    RecordingDragMonitor* drag = nullptr;
    RecordingStackHover* hover = nullptr;
    RecordingSwitcher* switcher = nullptr;
};

// The file panels and the alert, answered by a script: each request takes the next scripted answer
// and its completion runs on a later loop turn; a request without one stays open until answered.
// "Cancelled" is an empty answer.
class ScriptedDialogs final : public Dialogs {
public:
    explicit ScriptedDialogs(Loop& loop) : loop_(loop) {}

    void saveFile(const SavePanel& panel, FileChosen done) override {
        savePanels.push_back(panel);
        // Save and open panels share this slot and the `files` script. The callback is stored
        // before an answer is requested, because the answer finds it here when it arrives.
        pendingFile_ = std::move(done);
        answerNext(files);
    }
    void openFile(const OpenPanel& panel, FileChosen done) override {
        openPanels.push_back(panel);
        pendingFile_ = std::move(done);
        answerNext(files);
    }
    void confirm(const Alert& alert, ButtonChosen done) override {
        alerts.push_back(alert);
        pendingButton_ = std::move(done);
        answerNext(buttons);
    }

    // The user answers the open panel or alert now.
    void answerFile(std::optional<std::filesystem::path> file) {
        // The slot is emptied before the callback runs, so the callback may open another panel and
        // its request is not wiped out afterwards. A request has to be waiting when this is
        // called.
        std::exchange(pendingFile_, nullptr)(std::move(file));
    }
    void answerButton(std::optional<std::size_t> button) { std::exchange(pendingButton_, nullptr)(button); }
    bool open() const { return pendingFile_ || pendingButton_; }

    // An empty optional in a script is an answer, namely a cancel, while an empty script means no
    // answer. With one path and one empty optional queued, the first request gets the path, the
    // second is cancelled and the third stays open.
    std::deque<std::optional<std::filesystem::path>> files;
    std::deque<std::optional<std::size_t>> buttons;
    std::vector<SavePanel> savePanels;
    std::vector<OpenPanel> openPanels;
    std::vector<Alert> alerts;

private:
    template <class Answer>
    void answerNext(std::deque<Answer>& script) {
        if (script.empty())
            return;
        // The answer is taken out of the script now and travels with the posted call, so requests
        // use up answers in the order they are made even before the loop turns.
        loop_.post([this, answer = std::move(script.front())]() mutable {
            // The answer's type picks the slot: an index goes to the alert and a path to the file
            // panel. The branch is settled at compile time, as neither call would accept the other
            // type.
            if constexpr (std::is_same_v<Answer, std::optional<std::size_t>>)
                answerButton(answer);
            else
                answerFile(std::move(answer));
        });
        // Removes the entry whose content was moved into the posted call, so the next request
        // finds the following answer at the front.
        script.pop_front();
    }

    Loop& loop_;
    FileChosen pendingFile_;
    ButtonChosen pendingButton_;
};

} // namespace quillmar::testing
