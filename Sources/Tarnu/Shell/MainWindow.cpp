#include "Tarnu/Shell/MainWindow.h"
#include "Tarnu/Live/Appearance.h"

#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Shell/RootView.h"

#include <QVBoxLayout>
#include <QWidget>

namespace tarnu {

QWidget *makeMainWindow(const Objects &objects)
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("main"));
    window->setWindowTitle(QStringLiteral("Tarnu"));
    window->setMinimumSize(RootView::kMinWidth, RootView::kMinHeight);
    window->resize(1180, 780);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new RootView(window, objects));
    tarnuAppearance(window);
    return window;
}

} // namespace tarnu
