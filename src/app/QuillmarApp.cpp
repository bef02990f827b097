#include "app/QuillmarApp.hpp"

#include <atomic>
#include <cstdlib>

namespace quillmar {

namespace {

// An exit handler reaches nothing but globals: the program object that lives now, if any.
std::atomic<QuillmarApp*> living{nullptr};

extern "C" void finishSavingAtExit() {
    if (QuillmarApp* app = living.load())
        app->coordinator().finishSavingSettings();
}

} // namespace

QuillmarApp::QuillmarApp(Platform platform, AppPorts ports)
    : coordinator_(std::make_unique<AppCoordinator>(platform, ports)) {
    coordinator_->writeSettingsInBackground();
    [[maybe_unused]] static const bool handlerInstalled = std::atexit(finishSavingAtExit) == 0;
    living = this;
    // The subscriptions are members of this object, so their handlers never outlive it.
    reopen_ = ports.program.observe(ProgramEvent::reopen, [this] { applicationShouldHandleReopen(); });
    terminate_ = ports.program.observe(ProgramEvent::willTerminate, [this] { applicationWillTerminate(); });
}

QuillmarApp::~QuillmarApp() {
    QuillmarApp* self = this;
    living.compare_exchange_strong(self, nullptr);
}

void QuillmarApp::applicationDidFinishLaunching() {
    coordinator_->start();
    ready_ = true;
}

bool QuillmarApp::applicationShouldHandleReopen() {
    if (ready_)
        coordinator_->showSettings(std::nullopt);
    return true;
}

void QuillmarApp::applicationWillTerminate() {
    coordinator_->stop();
}

void QuillmarApp::settings() {
    coordinator_->showSettings(std::nullopt);
}

void QuillmarApp::about() {
    coordinator_->showSettings(SettingsSection::about);
}

} // namespace quillmar
