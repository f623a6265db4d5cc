#include "Tarnu/Space/IdeaDetail.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/UserText.h"
#include "TarnuCore/Records/Idea.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnu {

IdeaDetail::IdeaDetail(const JSON &room, const JSON &idea, int index, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_room(room)
    , m_idea(idea)
    , m_index(index)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("ideaDetail"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(36, 28, 36, 28);
    outer->setSpacing(0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    m_position = new Overline(QString(), column);
    m_status = new StatusMenu(m_room, m_idea, m_objects, column);
    header->addWidget(m_position, 0, Qt::AlignVCenter);
    header->addWidget(m_status, 0, Qt::AlignVCenter);
    header->addStretch(1);
    stack->addLayout(header);

    m_title = new Txt(QString(), TypeScale::display, std::nullopt, std::nullopt, column);
    m_title->setObjectName(QStringLiteral("ideaTitle"));
    stack->addWidget(m_title);
    stack->addStretch(1);

    outer->addWidget(column, 1, Qt::AlignTop);
    outer->addStretch(0);

    Kit::follow(this, [this] { applyTexts(); });
    if (m_objects.prefs)
        connect(m_objects.prefs, &Prefs::copyChanged, this, &IdeaDetail::applyTexts);
    applyTexts();
}

QString IdeaDetail::ideaId() const
{
    return Idea::id(m_idea);
}

void IdeaDetail::setRecords(const JSON &room, const JSON &idea, int index)
{
    if (room == m_room && idea == m_idea && index == m_index)
        return;
    m_room = room;
    m_idea = idea;
    m_index = index;
    m_status->setRecords(room, idea);
    applyTexts();
}

void IdeaDetail::applyTexts()
{
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    m_position->setText(Copy::fill(copy[u"mac.slide"], {{QStringLiteral("n"), copy.number(m_index)}}));
    const std::optional<QString> title = Idea::title(m_idea);
    const QString shown = title && !title->isEmpty() ? *title : copy[u"t.ideaEditor.addTitle"];
    UserText::show(m_title, shown, layoutDirection());
}

void IdeaDetail::mousePressEvent(QMouseEvent *e)
{
    // A click on the column gives it the keys.
    if (m_objects.router)
        m_objects.router->setPane(Pane::content);
    QWidget::mousePressEvent(e);
}

void IdeaDetail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
