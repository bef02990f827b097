/*
 * Answers for processes through their windows: a pid is found only while a client window carries
 * it, and its serial number is checked against the window's own pid before activation is
 * requested. Both lookups read the desktop's pass.
 */
#include "platform/x11/X11ProcessFront.hpp"

#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <algorithm>

namespace quillmar {

ProcessLookup X11ProcessFront::processForPID(std::int32_t pid) {
    if (pid <= 0)
        return ProcessLookup{processNotFound, {}};
    X11Pass& pass = desktop_.pass();
    if (!pass.root().managerRunning)
        desktop_.noteManagerMissing();
    // A window without a pid never matches, as an empty optional equals no number.
    for (const X11WindowInfo* info : pass.clients())
        if (info->pid == pid)
            return ProcessLookup{0, ProcessSerialNumber{0, static_cast<std::uint32_t>(pid)}};
    return ProcessLookup{processNotFound, {}};
}

std::int32_t X11ProcessFront::setFrontProcessWithOptions(const ProcessSerialNumber& psn,
                                                         std::uint32_t windowID, std::uint32_t) {
    X11Pass& pass = desktop_.pass();
    const X11RootState& root = pass.root();
    if (std::find(root.clients.begin(), root.clients.end(), windowID) == root.clients.end())
        return parameterError;
    const X11WindowInfo* info = pass.window(windowID);
    if (!info)
        return parameterError;
    // With 4211 in the serial number, a window of pid 4300 answers -600 and nothing is sent.
    if (!info->pid || static_cast<std::uint32_t>(*info->pid) != psn.lowLongOfPSN)
        return processNotFound;
    std::optional<std::uint32_t> desktop;
    if (!onDesktop(info->desktop, root.currentDesktop))
        desktop = info->desktop;
    requestActivate(desktop_.requests(), windowID, root.active, desktop, desktop_.eventTime());
    // The pass ends last, since root and info were obtained from it.
    desktop_.endPass();
    return 0;
}

std::int32_t X11ProcessFront::postEventRecordTo(const ProcessSerialNumber&, const EventRecord&) {
    return 0;
}

} // namespace quillmar
