/*
 * Builds a centred empty-or-error column and paints its symbol itself. The constructor lays out an
 * optional blank box, a title, an optional detail and an optional button; the box only reserves
 * room. symbolRect finds that box in the view's own coordinates, and paintEvent draws the symbol
 * there in the faint ink, mirrored in right-to-left layouts.
 */
#include "Tarnu/Kit/StateView.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

StateView::StateView(const QString &title, const std::optional<QString> &detail,
    const std::optional<QString> &symbol, std::optional<Action> action, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, kPadding, 0, kPadding);
    outer->setSpacing(0);

    // The column is capped at kMaxWidth and has a zero stretch on each side, so any width beyond
    // the cap is split evenly and the column stays centred.
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    if (symbol) {
        // Empty and fixed to the symbol's box side, so the layout keeps a centred square for
        // paintEvent to draw in; mouse events pass through it.
        m_symbolBox = new QWidget;
        const int side = int(std::ceil(Symbols::boxSide(kSymbolSize)));
        m_symbolBox->setFixedSize(side, side);
        m_symbolBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(m_symbolBox, 0, Qt::AlignHCenter);
    }
    m_title = new Txt(title, Style::label);
    m_title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_title);
    if (detail) {
        m_detail = new Txt(*detail, Style::mutedCaption);
        m_detail->setAlignment(Qt::AlignHCenter);
        stack->addWidget(m_detail);
    }
    if (action) {
        stack->addSpacing(4);
        m_button = new TarnuButton(action->label, TarnuButton::Kind::soft, TarnuButton::Size::compact);
        // The button is shown even without a run function; it is only connected when there is one
        // to call.
        if (action->run)
            connect(m_button, &QAbstractButton::clicked, this, [run = action->run] { run(); });
        stack->addWidget(m_button, 0, Qt::AlignHCenter);
    }

    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Kit::follow(this);
}

QRect StateView::symbolRect() const
{
    if (!m_symbolBox)
        return {};
    // The box is a child of the column, not of this view, so its origin is mapped through the
    // column into this view's coordinates.
    return QRect(m_symbolBox->mapTo(this, QPoint(0, 0)), m_symbolBox->size());
}

void StateView::paintEvent(QPaintEvent *)
{
    if (!m_symbol)
        return;
    QPainter p(this);
    Symbols::paint(p, symbolRect(), *m_symbol, kSymbolSize, Kit::color(&ColorScheme::inkFaint),
        Symbols::Weight::Regular, isRightToLeft());
}

} // namespace tarnu
