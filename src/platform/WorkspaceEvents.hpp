#pragma once

// What happens to other applications and to the desktop as a whole, as notifications without
// contents: each observer re-reads whatever platform state it needs.
//
// What an implementation must do:
// - call every observer of an event on the main loop, on a later turn than the change it reports,
//   never inline inside addObserver or removeObserver; an observer removed by an earlier one of the
//   same round is not called;
// - applicationActivated: the frontmost application changed (X11: the process owning the window in
//   `_NET_ACTIVE_WINDOW` is another one than before; a change of window within one process is not
//   an activation);
// - applicationLaunched / applicationTerminated: a process starts or stops owning a managed window
//   (X11: a pid appears in or leaves the processes of `_NET_CLIENT_LIST`);
// - applicationHidden / applicationUnhidden: an application was hidden or shown as a whole (X11 has
//   no such thing: they never fire there);
// - activeSpaceChanged: the current desktop changed (X11: `_NET_CURRENT_DESKTOP`);
// - woke: the machine woke from sleep (where the platform cannot tell, it never fires).

#include <cstdint>
#include <functional>

namespace quillmar {

enum class WorkspaceEvent {
    applicationActivated,
    applicationLaunched,
    applicationTerminated,
    applicationHidden,
    applicationUnhidden,
    activeSpaceChanged,
    woke,
};

using WorkspaceObserverToken = std::uint64_t;

class WorkspaceEvents {
public:
    virtual ~WorkspaceEvents() = default;

    // Tokens are never 0 and never reused.
    virtual WorkspaceObserverToken addObserver(WorkspaceEvent event, std::function<void()> handler) = 0;
    // Harmless for a token already removed.
    virtual void removeObserver(WorkspaceObserverToken token) = 0;
};

} // namespace quillmar
