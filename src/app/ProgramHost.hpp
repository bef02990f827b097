#pragma once

// What the coordinator needs of this program's own process: its activation among the desktop's
// applications, its appearance and its end, and the events of its life. The program entry implements
// it with Qt; tests with a recording fake.
//
// What an implementation must do:
// - isActive: whether one of this program's windows has the focus now;
// - activate: bring this program forward so that its window shown next gets the focus;
// - yieldActivation: let the application with that pid take the focus (where the platform has no
//   cooperative activation, nothing);
// - setActivationPolicy: regular shows a Dock icon, accessory none (no Dock on Linux: kept, no effect);
// - setAppearance: the program's own light or dark look, or the desktop's;
// - terminate: end the program through its normal path (willTerminate observers run first);
// - observe: call `handler` on the main loop, never inline, each time the event occurs, until the
//   subscription ends: becameActive / resignedActive when this program gains or loses the focus,
//   reopen when the user starts the program again while it runs, willTerminate just before it ends.

#include "models/Appearance.hpp"
#include "platform/RunningApplication.hpp"
#include "runtime/Subscription.hpp"

#include <cstdint>
#include <functional>

namespace quillmar {

enum class ProgramEvent {
    becameActive,
    resignedActive,
    reopen,
    willTerminate,
};

class ProgramHost {
public:
    virtual ~ProgramHost() = default;

    virtual bool isActive() = 0;
    virtual void activate() = 0;
    virtual void yieldActivation(std::int32_t pid) = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void setAppearance(Appearance appearance) = 0;
    virtual void terminate() = 0;

    virtual Subscription observe(ProgramEvent event, std::function<void()> handler) = 0;
};

} // namespace quillmar
