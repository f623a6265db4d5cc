// Process entry: one client per user. A launch while the client runs hands its tarnu:// URLs to it
// and exits; the running client opens them through the router on the main thread.
#include "Platform/Desktop/SingleInstance.h"
#include "Tarnu/App/TarnuApp.h"
#include "Tarnu/Shell/MainWindow.h"

#include <QApplication>
#include <QWidget>

using namespace tarnu;

int main(int argc, char **argv)
{
    // Settled before any window system is touched, so that a hand-over needs no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QList<QUrl> launchUrls = SingleInstance::appUrls(arguments);
    SingleInstance instance;
    if (instance.claim(launchUrls) == SingleInstance::Role::HandedOver)
        return 0;

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnu"));
    QApplication::setApplicationName(QStringLiteral("Tarnu"));

    TarnuApp::Options options;
    options.makeMainWindow = &makeMainWindow;
    TarnuApp tarnu(options);

    instance.listen();
    QObject::connect(&instance, &SingleInstance::urlReceived, &tarnu, &TarnuApp::openUrl);
    // A second launch without a URL asks for the window: open it again if it was closed.
    QObject::connect(
        &instance, &SingleInstance::activationRequested, &tarnu, [&tarnu] { tarnu.showMainWindow(); });

    // Registers the faces before the main window is built, shows it and the tray icon, starts
    // the session and opens the launch's URLs once the event loop runs.
    tarnu.launch(launchUrls);
    return app.exec();
}
