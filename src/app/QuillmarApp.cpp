#include "app/QuillmarApp.hpp"

namespace quillmar {

QuillmarApp::QuillmarApp(Platform platform, AppPorts ports)
    : coordinator_(std::make_unique<AppCoordinator>(platform, ports)) {
    coordinator_->writeSettingsInBackground();
    // The subscriptions are members of this object, so their handlers never outlive it.
    reopen_ = ports.program.observe(ProgramEvent::reopen, [this] { applicationShouldHandleReopen(); });
    terminate_ = ports.program.observe(ProgramEvent::willTerminate, [this] { applicationWillTerminate(); });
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
