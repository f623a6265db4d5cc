// Process entry: hands control to the application.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnu"));
    QApplication::setApplicationName(QStringLiteral("Tarnu"));
    QWidget window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Tarnu"));
    window.resize(1180, 780);
    window.show();
    return app.exec();
}
