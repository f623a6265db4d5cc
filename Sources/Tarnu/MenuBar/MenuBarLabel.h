// The face of the tray icon: the tornado symbol with the number of needs-you entries painted into
// it and named in its tooltip.
#pragma once

#include "Tarnu/Live/Objects.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>

namespace tarnu {

class Hub;
class Prefs;
class Session;

class MenuBarLabel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    static constexpr int kMaxCount = 6;

    // `desktopDark` tells whether the desktop's colour scheme is dark (the application hands in the
    // desktop's setting; unset reads light). The label follows the desktop's panel, never the
    // client's own theme preference.
    explicit MenuBarLabel(
        const Objects &objects, std::function<bool()> desktopDark, QObject *parent = nullptr);

    // The number shown: the needs-you entries while the session is ready, else 0; never above 6.
    int count() const { return m_count; }
    static int countFor(bool ready, int entries);

    // "Tarnu", or "Tarnu – 3 Needs you" while there is a count.
    QString toolTip() const;
    // The symbol, with the count in a badge when there is one.
    QPixmap pixmap(int side, qreal dpr) const;
    QIcon icon() const;

Q_SIGNALS:
    // The count or the tooltip changed.
    void changed();

private:
    void recount();

    Objects m_objects;
    std::function<bool()> m_desktopDark;
    int m_count = 0;
    QString m_toolTip;
};

} // namespace tarnu
