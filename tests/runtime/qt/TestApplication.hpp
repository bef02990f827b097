#pragma once

#include <QCoreApplication>

namespace quillmar {

// The one application object Qt's event loop needs, shared by every test in this binary.
inline QCoreApplication& testApplication() {
    static int argc = 1;
    static char name[] = "quillmar_runtime_qt_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace quillmar
