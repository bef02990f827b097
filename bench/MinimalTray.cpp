// The least a Qt 6 tray program is: an application object, a tray icon and its menu. The contenders
// section of scripts/bench starts it beside quillmar, built against the same Qt, as the floor for the
// start to the tray icon and for memory at idle.

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    // As quillmar does: X11 windows even where Qt would choose Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // Two colours, so that the tray timer sees the icon painted.
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setBrush(Qt::darkCyan);
        painter.drawEllipse(2, 2, 18, 18);
    }
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setContextMenu(&menu);
    icon.show();
    return application.exec();
}
