// Whether the window's sidebar shows: the part of the navigation state the chrome reads and sets
// (the top bar's sidebar button, the room left for the window buttons).
#pragma once

#include <QObject>

namespace tarnu {

class SidebarState : public QObject {
    Q_OBJECT

public:
    explicit SidebarState(QObject *parent = nullptr);

    bool sidebarVisible() const { return m_sidebarVisible; }
    // Notifies its observers, even of an equal value.
    void setSidebarVisible(bool visible);

Q_SIGNALS:
    void sidebarVisibleChanged();

private:
    bool m_sidebarVisible = true;
};

} // namespace tarnu
