/*
 * Builds the About section once, in the constructor: a row with icon, name and version, then two
 * groups of fixed text. buildText() turns the build's version macros into optional texts, and
 * versionLine() puts them into the localized line. Nothing here changes afterwards, so the page's
 * sync() is empty.
 */
#include "views/settings/AboutPage.hpp"

#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/AboutPresenter.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillmar {

namespace {

// The program's version texts, from the build; a build without them shows the fallbacks.
std::optional<std::string> buildText(const char* text) {
    // Null is tested before the first character is read; null and empty both count as missing.
    if (!text || !*text)
        return std::nullopt;
    return std::string(text);
}

#ifndef QUILLMAR_VERSION
// Defined only where the build gives none, so the constructor compiles either way.
#define QUILLMAR_VERSION ""
#endif
#ifndef QUILLMAR_BUILD_NUMBER
#define QUILLMAR_BUILD_NUMBER ""
#endif

} // namespace

AboutPage::AboutPage(const SettingsContext& context) : SettingsPage(context) {
    auto* identity = new QWidget();
    auto* row = new QHBoxLayout(identity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* icon = new QLabel();
    QIcon programIcon = QApplication::windowIcon();
    if (programIcon.isNull())
        programIcon = symbolIcon("quillmar");
    icon->setPixmap(programIcon.pixmap(64, 64));
    // Holds the 64 by 64 space even when the pixmap is smaller or null.
    icon->setFixedSize(64, 64);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    auto* name = plainLabel(text("Quillmar"));
    applyTitleFont(*name, 1.4);
    names->addWidget(name);
    auto* version = plainLabel(
        qtText(versionLine(buildText(QUILLMAR_VERSION), buildText(QUILLMAR_BUILD_NUMBER), localizer())));
    applySecondary(*version);
    names->addWidget(version);
    row->addLayout(names, 1);
    addGroup("").addRow(identity);

    addGroup("Privacy").addText(
        text("Window information stays on this computer. Saved workspaces and floating preferences use app "
             "identifiers and window titles to identify windows. Quillmar has no account, analytics, or "
             "telemetry."));
    addGroup("Copyright").addText(text("Copyright © the Quillmar developers. All rights reserved."));
    syncNow();
}

} // namespace quillmar
