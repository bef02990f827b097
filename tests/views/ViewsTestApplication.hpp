#pragma once

#include <QApplication>

namespace quillmar::testing {

// The one application object the widget tests need, on Qt's offscreen platform so that they run
// without a display.
inline QApplication& viewsTestApplication() {
    static int argc = 1;
    static char name[] = "quillmar_views_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace quillmar::testing
