// Process entry: one client per user. A launch while the client runs hands its tarnu:// URLs to it
// and exits; the running client opens them through the router on the main thread.
#include "Platform/Desktop/SingleInstance.h"
#include "Tarnu/Async.h"
#include "Tarnu/Router.h"
#include "Tarnu/Session.h"
#include "Tarnu/Shell/MainWindow.h"
#include "Tarnu/Theme.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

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

    // The session takes the router's sign-in callbacks from its creation on.
    Session *session = Session::shared();
    Router *router = Router::shared();
    instance.listen();
    QObject::connect(&instance, &SingleInstance::urlReceived, router, &Router::open);
    QObject::connect(&instance, &SingleInstance::activationRequested, router, &Router::bringForward);

    // The faces are in place before any window exists.
    Fonts::registerFonts();
    const std::unique_ptr<QWidget> window(makeMainWindow());
    window->show();

    fireAndForget(session->start());
    // The URLs this launch was opened with, once the application runs.
    QTimer::singleShot(0, router, [router, launchUrls] {
        for (const QUrl &url : launchUrls)
            router->open(url);
    });
    return app.exec();
}
