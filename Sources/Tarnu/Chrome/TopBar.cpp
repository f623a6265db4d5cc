#include "Tarnu/Chrome/TopBar.h"

#include "Tarnu/Chrome/SidebarState.h"
#include "Tarnu/Chrome/TopBarInsets.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Language.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace tarnu {

TopBar::TopBar(Divider divider, QWidget *leading, QWidget *trailing, QWidget *parent, SidebarState *sidebar,
    Language *language, WindowState *chrome)
    : WindowDragArea(parent)
    , m_sidebar(sidebar ? sidebar : new SidebarState(this))
    , m_language(language)
    , m_chrome(chrome)
    , m_divider(divider == Divider::shown)
    , m_leading(leading)
    , m_trailing(trailing)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_sidebarButton = new IconButton(QStringLiteral("sidebar.leading"),
        m_language->copy()[u"t.shell.expandSidebar"], QStringLiteral("⌃⌘S"), {.side = 28});
    // The main window animates the sidebar in when it sees the change.
    connect(m_sidebarButton, &QAbstractButton::clicked, this, [this] { m_sidebar->setSidebarVisible(true); });

    m_row = new QHBoxLayout(this);
    m_row->setSpacing(kSpacing);
    m_row->addWidget(m_sidebarButton, 0, Qt::AlignVCenter);
    if (m_leading)
        m_row->addWidget(m_leading, 0, Qt::AlignVCenter);
    // Controls stand 8 points from the spacer on both sides; the layout adds that spacing only
    // before the next control, so the spacer carries the other 8 itself.
    m_row->addSpacerItem(
        new QSpacerItem(kMinGap + kSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (m_trailing)
        m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);

    connect(m_sidebar, &SidebarState::sidebarVisibleChanged, this, &TopBar::relayout);
    connect(m_language, &Language::localeChanged, this, &TopBar::relayout);
    connect(m_language, &Language::copyChanged, this,
        [this] { m_sidebarButton->setHelp(m_language->copy()[u"t.shell.expandSidebar"]); });
    connect(m_chrome, &WindowState::changed, this, &TopBar::relayout);
    Kit::follow(this, [this] { relayout(); });
    relayout();
}

void TopBar::setDivider(bool divider)
{
    m_divider = divider;
    update();
}

QSize TopBar::sizeHint() const
{
    return {WindowDragArea::sizeHint().width(), kHeight};
}

void TopBar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LayoutDirectionChange)
        relayout();
    WindowDragArea::changeEvent(e);
}

void TopBar::relayout()
{
    m_sidebarButton->setVisible(!m_sidebar->sidebarVisible());
    const TopBarInsets::Insets insets = TopBarInsets::content(*m_sidebar, *m_language, *m_chrome);
    m_leadingPadding = int(std::lround(insets.leading)) + kPadding;
    m_trailingPadding = int(std::lround(insets.trailing)) + kPadding;
    // Layout margins are physical: the leading side is the right one in a right-to-left bar.
    if (isRightToLeft())
        m_row->setContentsMargins(m_trailingPadding, 0, m_leadingPadding, 0);
    else
        m_row->setContentsMargins(m_leadingPadding, 0, m_trailingPadding, 0);
    update();
}

void TopBar::paintEvent(QPaintEvent *)
{
    if (!m_divider)
        return;
    // A 1-point rule of `line` along the bottom edge, across the full width.
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), Kit::color(&ColorScheme::line));
}

} // namespace tarnu
