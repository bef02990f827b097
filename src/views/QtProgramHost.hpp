#pragma once

// This program's own process as the coordinator sees it, over Qt: whether one of its windows has the
// focus, its light or dark look, its end, and the events of its life.
//
// An X11 desktop has no cooperative activation and no Dock, so activating the program as a whole,
// yielding to another application and the activation policy change nothing here: a window of ours
// takes the focus when it is shown. Light and dark are the Fusion style with a palette of ours; System
// brings back the style and palette the program started with.

#include "app/ProgramHost.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QObject;
class QPalette;
class QString;

namespace quillmar {

class QtProgramHost final : public ProgramHost {
public:
    explicit QtProgramHost(Loop& loop);
    ~QtProgramHost() override;

    bool isActive() override;
    void activate() override;
    void yieldActivation(std::int32_t pid) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void setAppearance(Appearance appearance) override;
    void terminate() override;
    Subscription observe(ProgramEvent event, std::function<void()> handler) override;

    // The user started the program again: the reopen observers run on a later loop turn.
    void reopen();
    // The program is about to end: the terminate observers run now, before the loop stops.
    void willTerminate();

    Appearance appearance() const { return appearance_; }

private:
    struct Handlers;

    void post(ProgramEvent event);
    void postActivation(bool active);
    void call(ProgramEvent event);

    Loop& loop_;
    std::shared_ptr<Handlers> handlers_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QPalette> startPalette_;
    std::unique_ptr<QString> startStyle_;
    Appearance appearance_ = Appearance::system;
    bool terminated_ = false;
};

} // namespace quillmar
