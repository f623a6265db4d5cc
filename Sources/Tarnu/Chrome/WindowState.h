// Where the window buttons sit and whether the main window is in full screen: what top bars read
// to keep clear of the buttons.
#pragma once

#include <QObject>

#include <optional>

namespace tarnu {

// One instance for the run; main thread only. Only the main window's chrome writes it.
// Every write notifies its observers, even of an equal value; the chrome takes care to write
// the buttons' side only when a measurement differs.
class WindowState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool lightsOnLeft READ lightsOnLeft WRITE setLightsOnLeft NOTIFY lightsOnLeftChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)

public:
    // Created on first use. Until the chrome writes their side, the buttons are on the left when
    // the application is laid out left to right the first time anyone asks (the language's
    // direction then, not a later change of it): the bundle makes the state before the
    // appearance is applied, and top bars first ask once it is.
    static WindowState *shared();
    // A state of its own (tests); the application has one.
    explicit WindowState(QObject *parent = nullptr);

    // The window's close button sits left of the middle of the window.
    bool lightsOnLeft() const;
    void setLightsOnLeft(bool onLeft);
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);

Q_SIGNALS:
    void lightsOnLeftChanged();
    void fullScreenChanged();
    // Either of the two was written.
    void changed();

private:
    mutable std::optional<bool> m_lightsOnLeft;
    bool m_fullScreen = false;
};

} // namespace tarnu
