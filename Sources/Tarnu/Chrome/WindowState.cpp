/*
 * Holds two process-wide flags that the chrome and the top bars share: full screen, and which side
 * the window buttons sit on. It signals each change.
 */
#include "Tarnu/Chrome/WindowState.h"

#include <QGuiApplication>

namespace tarnu {

WindowState *WindowState::shared()
{
    static WindowState *const state = new WindowState(qApp);
    return state;
}

WindowState::WindowState(QObject *parent)
    : QObject(parent)
{
}

bool WindowState::lightsOnLeft() const
{
    // Until a side is published, it defaults from the layout direction: left unless right-to-left.
    if (!m_lightsOnLeft)
        m_lightsOnLeft = QGuiApplication::layoutDirection() != Qt::RightToLeft;
    return *m_lightsOnLeft;
}

void WindowState::setLightsOnLeft(bool onLeft)
{
    m_lightsOnLeft = onLeft;
    Q_EMIT lightsOnLeftChanged();
    Q_EMIT changed();
}

void WindowState::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged();
    Q_EMIT changed();
}

} // namespace tarnu
