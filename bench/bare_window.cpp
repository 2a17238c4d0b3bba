// The yardstick of bench/startup: a Qt application that shows one plain window and does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(418, 67);
    window.show();
    return application.exec();
}
