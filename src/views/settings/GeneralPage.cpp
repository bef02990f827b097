/*
 * Builds the general settings form and keeps it in step with permissions, login status and
 * preferences. The constructor creates the widgets and connects them to calls on the coordinator
 * or the platform. sync() gathers the current state into GeneralInputs, lets generalRows() decide
 * what to show, and applies the answer to the widgets kept as members. The button handlers do not
 * update the widgets themselves; results come back through the watched values or a scheduled sync.
 */
#include "views/settings/GeneralPage.hpp"

#include "platform/Platform.hpp"
#include "services/AccessibilityPermission.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace quillmar {

namespace {

constexpr std::string_view screenRecordingPage =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

} // namespace

GeneralPage::GeneralPage(const SettingsContext& context)
    : SettingsPage(context), platform_(context.platform) {
    accessibility_ = addPermissionGroup(
        {"Accessibility",
         "Accessibility lets Quillmar find, move, and resize windows in other apps. Allow it for Quillmar in "
         "your desktop's settings.",
         "If Quillmar is already listed after a rebuild, remove the old entry and add the app you’re "
         "running.",
         "Request Accessibility", "Open Accessibility Settings"},
        [this] { requestAccessibility(); },
        [this] {
            // The helper returns false without a platform, which also guards the dereference of
            // platform_ on the next line. It has set the keep-open flag by the time the settings
            // page is opened.
            if (keepOpenForSettingsPage())
                AccessibilityPermission::openSettings(platform_->urls);
        });
    screenRecording_ = addPermissionGroup(
        {"Screen Recording",
         "Optional. Screen Recording lets Quillmar draw thumbnails for stack and cascade hover previews and "
         "the "
         "window switcher, and lets the switcher list windows on other desktops. Quillmar only reads window "
         "images to draw them. Nothing is saved or sent anywhere. Without it everything else keeps working "
         "and "
         "the switcher shows app icons.",
         "After allowing it in your desktop's settings, quit and reopen Quillmar.",
         "Request Screen Recording", "Open Screen Recording Settings"},
        [this] { requestScreenRecording(); },
        [this] {
            if (keepOpenForSettingsPage())
                platform_->urls.open(screenRecordingPage);
        });

    FormGroup& startup = addGroup("Startup");
    login_ = toggle(text("Launch at login"));
    startup.addRow(login_);
    // The toggle then shows what the coordinator reads back, so a refused registration springs back.
    connect(login_, &QCheckBox::clicked, this, [this](bool on) {
        // The sync is scheduled by hand because a failed change may leave loginStatus as it was,
        // with nothing published to trigger one. clicked fires for the user's press but not when
        // code sets the check state, so showing the status again does not call setLogin().
        coordinator().setLogin(on);
        scheduleSync();
    });
    approvalHint_ =
        startup.addText(text("Approval is pending in your desktop's settings for programs started at login."),
                        Font::body, true);
    addFieldToggle(startup, "Start automatic tiling when Quillmar launches", &Preferences::startTiling);
    addFieldToggle(startup, "Restore the default workspace on launch", &Preferences::restoreAtLaunch);
    defaultWorkspaceHint_ = startup.addText(text("Choose a default in Workspaces."), Font::body, true);

    FormGroup& dataGroup = addGroup("Settings data");
    QPushButton* exportButton = button(text("Export…"));
    QPushButton* importButton = button(text("Import…"));
    QPushButton* resetButton = button(text("Reset to Defaults…"));
    applyTextColor(*resetButton, QColor(0xd7, 0x2c, 0x2c));
    dataGroup.addRow(widgetRow({exportButton, importButton, nullptr, resetButton}));
    connect(exportButton, &QPushButton::clicked, this, [this] { coordinator().exportSettings(); });
    connect(importButton, &QPushButton::clicked, this, [this] { coordinator().importSettings(); });
    connect(resetButton, &QPushButton::clicked, this, [this] { coordinator().resetSettings(); });

    FormGroup& visibility = addGroup("App visibility");
    addFieldToggle(visibility, "Show tray icon", &Preferences::showMenu);
    // Kept as a member, unlike the other field toggles, because sync() also shows or hides it; its
    // checked state is still handled with the other fields.
    dockToggle_ = addFieldToggle(visibility, "Show Dock icon", &Preferences::showDock);
    shortcutHint_ =
        visibility.addText(text("Use the Open Quillmar Settings shortcut. The tray icon stays visible if "
                                "that shortcut is unavailable."),
                           Font::body, true);

    // These are the published values that sync() reads. The platform's permission capabilities are
    // not watched, only asked again on each sync.
    watch(coordinator().trusted);
    watch(coordinator().screenCaptureGranted);
    watch(coordinator().loginStatus);
    watchPreferences();
    // Has to follow both permission groups and all the hints, since sync() dereferences every one
    // of them.
    syncNow();
}

// Builds one permission section and returns the widgets that showPermission() changes later. The
// status label starts empty and the symbol blank; the first sync fills them. Both callbacks are
// taken by value so they can be moved into their connections.
GeneralPage::PermissionGroup GeneralPage::addPermissionGroup(const PermissionTexts& texts,
                                                             std::function<void()> request,
                                                             std::function<void()> openPage) {
    FormGroup& group = addGroup(texts.header);
    PermissionGroup made;
    made.group = &group;
    made.symbol = new QLabel();
    made.status = plainLabel(QString());
    group.addRow(widgetRow({made.symbol, made.status}));
    group.addText(text(texts.explanation), Font::body, true);
    made.hint = group.addText(text(texts.hint), Font::callout, true);
    made.request = button(text(texts.request));
    applyProminent(*made.request);
    made.openPage = button(text(texts.openPage));
    // Not part of the returned group, since it is shown and hidden only with the whole section. In
    // both sections it makes the same coordinator call.
    QPushButton* check = button(text("Check Permission"));
    group.addRow(widgetRow({made.request, made.openPage, check}));
    connect(made.request, &QPushButton::clicked, this, std::move(request));
    connect(made.openPage, &QPushButton::clicked, this, std::move(openPage));
    connect(check, &QPushButton::clicked, this, [this] { coordinator().checkPermission(); });
    return made;
}

// Applies one permission's state to its section. The hint and the request button follow `missing`,
// while the button for the settings page follows `pages`, so the latter can remain once the
// permission is granted.
void GeneralPage::showPermission(const PermissionGroup& group, bool shown, const StatusLine& line,
                                 bool missing, bool pages) {
    syncVisible(*group.group, shown);
    const QString status = text(line.text);
    // The text stands for the whole status line: symbol and color are updated only when it
    // changes, which spares needless work on each sync. Two lines that differ in symbol or color
    // must therefore differ in text too.
    if (group.status->text() != status) {
        group.symbol->setPixmap(symbolIcon(line.symbol).pixmap(18, 18));
        group.status->setText(status);
        if (line.green)
            applyTextColor(*group.status, statusGreen());
        else
            group.status->setPalette(QPalette()); // the inherited colours again
    }
    syncVisible(*group.hint, missing);
    syncVisible(*group.request, missing);
    syncVisible(*group.openPage, pages);
}

void GeneralPage::sync() {
    const Preferences& p = coordinator().preferences();
    // The decisions are made from plain values, so the rules for what is visible stay out of the
    // widget code. Without a platform or its permissions object, the last three inputs are false.
    const GeneralRows rows = generalRows(GeneralInputs{
        .trusted = coordinator().trusted.get(),
        .screenCaptureGranted = coordinator().screenCaptureGranted.get(),
        .loginStatus = coordinator().loginStatus.get(),
        .restoreAtLaunch = p.restoreAtLaunch,
        .hasDefaultWorkspace = p.defaultWorkspace.has_value(),
        .showMenu = p.showMenu,
        .showDock = p.showDock,
        .userGrantsPermissions =
            platform_ && platform_->permissions && platform_->permissions->userGrantsPermissions(),
        .hasSettingsPages = platform_ && platform_->permissions && platform_->permissions->hasSettingsPages(),
        .hasDock = platform_ && platform_->permissions && platform_->permissions->hasDock(),
    });
    // Both sections share permissionGroups and openSettingsPages, so they appear and hide together
    // and agree on the settings button. Only the status line and `missing` differ between them.
    showPermission(accessibility_, rows.permissionGroups, rows.accessibility, rows.accessibilityMissing,
                   rows.openSettingsPages);
    showPermission(screenRecording_, rows.permissionGroups, rows.screenRecording, rows.screenRecordingMissing,
                   rows.openSettingsPages);
    // Taken from the computed rows and not from the last click, which is how a refused change is
    // undone on screen.
    syncChecked(*login_, rows.loginOn);
    syncVisible(*approvalHint_, rows.approvalHint);
    syncVisible(*defaultWorkspaceHint_, rows.defaultWorkspaceHint);
    syncVisible(*shortcutHint_, rows.shortcutHint);
    syncVisible(*dockToggle_, rows.dockToggle);
    // Covers the toggles made by addFieldToggle(), which are bound to their preference and need no
    // line of their own here.
    syncFields();
}

void GeneralPage::requestAccessibility() {
    // The prompt only when the check says no; its answer is ignored, the permission watch reports.
    if (!platform_ || platform_->accessibility.isProcessTrusted())
        return;
    platform_->accessibility.isProcessTrustedPrompting();
}

void GeneralPage::requestScreenRecording() {
    // Any answer is ignored here; a grant reaches the page through the watched
    // screenCaptureGranted. Without a platform or its permissions object the press does nothing.
    if (platform_ && platform_->permissions)
        platform_->permissions->requestScreenCapture();
}

// Called before a settings page is opened, and its result tells the caller whether there is a
// platform to open it with. Without one the flag on the coordinator is left alone.
bool GeneralPage::keepOpenForSettingsPage() {
    if (!platform_)
        return false;
    coordinator().keepSettingsOpen = true;
    return true;
}

} // namespace quillmar
