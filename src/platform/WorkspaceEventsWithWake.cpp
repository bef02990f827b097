/*
 * Hands out tokens of its own and maps each to either a desktop observer's token or a wake
 * handler, so one removeObserver serves both kinds. Calling woke() posts a single loop task that
 * runs the wake handlers in token order.
 */
#include "platform/WorkspaceEventsWithWake.hpp"

#include <vector>

namespace quillmar {

WorkspaceEventsWithWake::WorkspaceEventsWithWake(WorkspaceEvents& desktop, Loop& loop)
    : desktop_(desktop), loop_(loop), entries_(std::make_shared<std::map<WorkspaceObserverToken, Entry>>()) {}

WorkspaceObserverToken WorkspaceEventsWithWake::addObserver(WorkspaceEvent event,
                                                            std::function<void()> handler) {
    const WorkspaceObserverToken token = next_++;
    if (event == WorkspaceEvent::woke)
        entries_->emplace(token, Entry{std::nullopt, std::move(handler)});
    else
        entries_->emplace(token, Entry{desktop_.addObserver(event, std::move(handler)), {}});
    return token;
}

void WorkspaceEventsWithWake::removeObserver(WorkspaceObserverToken token) {
    const auto found = entries_->find(token);
    if (found == entries_->end())
        return;
    if (found->second.desktopToken)
        desktop_.removeObserver(*found->second.desktopToken);
    entries_->erase(found);
}

void WorkspaceEventsWithWake::woke() {
    // Fixes now who is called: a wake observer added before the posted task runs waits for the
    // next wake.
    std::vector<WorkspaceObserverToken> tokens;
    for (const auto& [token, entry] : *entries_)
        if (!entry.desktopToken)
            tokens.push_back(token);
    // Held weakly, so a task still queued when this object is gone does nothing.
    loop_.post([weak = std::weak_ptr(entries_), tokens = std::move(tokens)] {
        for (const WorkspaceObserverToken token : tokens) {
            // Looked up each time: an earlier observer may have removed a later one.
            const auto entries = weak.lock();
            if (!entries)
                return;
            const auto found = entries->find(token);
            if (found == entries->end())
                continue;
            // A copy, because a handler that removes its own token erases the entry while it runs.
            const auto handler = found->second.handler;
            handler();
        }
    });
}

} // namespace quillmar
