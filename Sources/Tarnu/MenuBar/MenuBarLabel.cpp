/*
 * Keeps the tray icon's face. recount derives the count and the tooltip from the session phase,
 * the hub's needs-you list and the current copy. It emits changed only when one of them differs,
 * and it runs once at construction and again on each phase, hub or language change. pixmap paints
 * the tornado and the badge in the desktop's light or dark palette, and icon bundles pixmaps at
 * several sizes.
 */
#include "Tarnu/MenuBar/MenuBarLabel.h"

#include <QPainter>

#include <algorithm>

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Session/Session.h"

namespace tarnu {

MenuBarLabel::MenuBarLabel(const Objects &objects, std::function<bool()> desktopDark, QObject *parent)
    : QObject(parent)
    , m_objects(objects)
    , m_desktopDark(std::move(desktopDark))
{
    // A missing callback is replaced by one that answers light, so pixmap can always call it.
    if (!m_desktopDark)
        m_desktopDark = [] { return false; };
    connect(m_objects.session, &Session::phaseChanged, this, &MenuBarLabel::recount);
    connect(m_objects.hub, &Hub::changed, this, &MenuBarLabel::recount);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &MenuBarLabel::recount);
    recount();
}

int MenuBarLabel::countFor(bool ready, int entries)
{
    // Examples: (true, 9) gives 6, (true, −1) gives 0, and (false, 3) gives 0.
    return ready ? std::clamp(entries, 0, kMaxCount) : 0;
}

void MenuBarLabel::recount()
{
    const bool ready = m_objects.session->phase() == Session::Phase::ready;
    // The list is only worded (and so only asked for) while it can be shown.
    const int entries = ready
        ? int(
            m_objects.hub->needsYou(m_objects.prefs->copy(), m_objects.clock->wallNow().toLocalTime()).size())
        : 0;
    const int count = countFor(ready, entries);
    const Copy &copy = m_objects.prefs->copy();
    const QString tip = count > 0
        ? QStringLiteral("Tarnu – %1 %2").arg(copy.number(count), copy[u"t.hubPage.needsYouTitle"])
        : QStringLiteral("Tarnu");
    // Nothing changed, so no signal is sent and the tray is not handed a new icon.
    if (count == m_count && tip == m_toolTip)
        return;
    m_count = count;
    m_toolTip = tip;
    Q_EMIT changed();
}

QString MenuBarLabel::toolTip() const
{
    return m_toolTip;
}

QPixmap MenuBarLabel::pixmap(int side, qreal dpr) const
{
    //  ┌──────┐
    //  │ ≋≋   │  the tornado in the panel's ink
    //  │  ≋ ⬤3│  the count in an accent badge at the bottom trailing corner
    //  └──────┘
    QPixmap pix(QSize(side, side) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_desktopDark();
    const ColorScheme &palette = dark ? Tokens::dark : Tokens::light;
    const QColor ink = Colors::rgb(palette.ink);
    // The symbol fills the icon; the tray scales it to the panel's height.
    Symbols::paint(
        p, QRectF(0, 0, side, side), QStringLiteral("tornado"), side * 0.8, ink, Symbols::Weight::Medium);
    if (m_count > 0) {
        // For side 22 the badge is about 12.8 across, with its top-left corner at about (9.2,
        // 9.2), so it overlaps the symbol's bottom trailing corner.
        const qreal d = side * 0.58;
        const QRectF badge(side - d, side - d, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::rgb(palette.accent));
        p.drawEllipse(badge);
        QFont font = tarnu::font(Style::initials.sized(d * 0.82));
        p.setFont(font);
        p.setPen(Colors::rgb(palette.onAccent));
        // Latin digits in every language.
        p.drawText(badge.translated(0, d * 0.04), Qt::AlignCenter, QString::number(m_count));
    }
    return pix;
}

QIcon MenuBarLabel::icon() const
{
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48})
        icon.addPixmap(pixmap(side, 1));
    // A 22-point pixmap at device pixel ratio 2 serves high-density panels.
    icon.addPixmap(pixmap(22, 2));
    return icon;
}

} // namespace tarnu
