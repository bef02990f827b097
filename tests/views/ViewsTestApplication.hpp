#pragma once

#include <QApplication>

namespace quillmar::testing {

// The one application object the widget tests need, on Qt's offscreen platform so that they run
// without a display. Never destroyed: destroying it among the exit handlers would run Qt's clean-up
// after some of Qt's own globals are gone.
inline QApplication& viewsTestApplication() {
    static int argc = 1;
    static char name[] = "quillmar_views_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace quillmar::testing
