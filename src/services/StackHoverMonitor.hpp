#pragma once

// The stack and cascade hover monitor as the coordinator drives it. It holds the coordinator weakly;
// it watches the stacks the placement batches report, previews the stacked window under the pointer
// and brings the focused window forward within its stack.

#include "models/FrameResult.hpp"
#include "models/ManagedWindow.hpp"
#include "services/StackPlacement.hpp"

#include <vector>

namespace quillmar {

class StackHoverMonitor {
public:
    virtual ~StackHoverMonitor() = default;

    // Forgets every watched stack and cascade. The coordinator follows it with dismiss() and
    // updateMonitoring(): together they are the monitor's reset.
    virtual void clearGroups() = 0;
    // Ends a pending or shown preview; a scheduled promotion keeps running. Harmless at any time.
    virtual void dismiss() = 0;
    // With watched stacks: brings the focused window forward within its stack 0.16 s from now,
    // replacing an earlier scheduled promotion. Without: nothing.
    virtual void schedulePromotion() = 0;
    // Watches the pointer while there are stacks; otherwise stops watching and dismisses.
    virtual void updateMonitoring() = 0;
    // The final results and the stacks of a finished batch.
    virtual void placed(const std::vector<FrameResult>& results,
                        const std::vector<StackPlacement>& stacks) = 0;
    // The newly published window list, once per automatic pass.
    virtual void reconcile(const std::vector<ManagedWindow>& windows) = 0;
};

} // namespace quillmar
