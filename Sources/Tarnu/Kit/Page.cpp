#include "Tarnu/Kit/Page.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/PressWatch.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// The scrolled surface: the canvas colour under the whole viewport.
class PageBody final : public QWidget {
public:
    explicit PageBody(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Kit::color(&ColorScheme::canvas));
    }
};

} // namespace

Page::Page(const QString &title, const std::optional<QString> &eyebrow, QWidget *actions, QWidget *content,
    QWidget *parent, std::function<void()> pressed)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // The page is no stop of its own: Tab goes from control to control, and whatever takes the
    // keyboard is scrolled into view.
    setFocusPolicy(Qt::NoFocus);
    KeyboardFocus::install();
    // Rows arrive with the live data, long after the page was made: Tab reads them where they
    // stand, top to bottom and from the leading edge.
    TabStops::keepInReadingOrder(this);

    auto *body = new PageBody;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_column = new QWidget;
    m_column->setMaximumWidth(kMaxWidth + 2 * 32);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_stack = new QVBoxLayout(m_column);
    m_stack->setContentsMargins(32, 6, 32, 48);
    m_stack->setSpacing(28);

    // Header: eyebrow over title at the leading end, actions at the trailing end, both on the
    // bottom line.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    if (eyebrow) {
        m_eyebrow = new Txt(*eyebrow, Style::mutedCaptionBold);
        titles->addWidget(m_eyebrow);
    }
    m_title = new Txt(title, Style::titleLg);
    Accessible::setRole(m_title, QAccessible::Heading);
    titles->addWidget(m_title);
    header->addLayout(titles, 0);
    header->setAlignment(titles, Qt::AlignBottom);
    header->addStretch(1);
    if (actions)
        header->addWidget(actions, 0, Qt::AlignBottom);
    m_stack->addLayout(header);
    if (content)
        setContent(content);

    row->addStretch(0);
    row->addWidget(m_column, 1, Qt::AlignTop);
    row->addStretch(0);
    setWidget(body);

    // Seen before the widget under the pointer gets the press, which it still gets: a button on
    // the page acts on the same click.
    if (pressed)
        Kit::onPress(this, std::move(pressed));
}

void Page::setContent(QWidget *content)
{
    if (m_content) {
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        m_stack->addWidget(content);
}

} // namespace tarnu
