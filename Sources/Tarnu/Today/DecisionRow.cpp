/*
 * Builds a recent-decision row as a horizontal strip: a three-pixel outcome bar at the leading
 * edge, then two stacked lines, the decision itself (at most two lines) and a muted caption saying
 * where and when. setDecision fills both lines and the accessible texts. The children ignore the
 * mouse, so every press lands on the RowButton underneath.
 */
#include "Tarnu/Today/DecisionRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Paint/Shapes.h"

namespace tarnu {

namespace {

// The outcome bar at the leading edge of a decision row, as tall as the row gives it.
class OutcomeBar final : public QWidget {
public:
    OutcomeBar()
    {
        // The fixed width, the expanding vertical policy and the zero-height size hint together
        // make the bar take exactly the row's height and never widen it.
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Kit::follow(this);
    }
    QSize sizeHint() const override { return {3, 0}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fills the whole bar in the current scheme's outcome colour.
        Paint::fillContinuous(p, QRectF(rect()), 2, Kit::color(&ColorScheme::outcome));
    }
};

} // namespace

DecisionRow::DecisionRow(QWidget *parent)
    : RowButton(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new OutcomeBar);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_text = new Txt(QString(), Style::strongBody);
    m_text->setMaximumLines(2);
    m_where = new Txt(QString(), Style::mutedCaption);
    // The labels let presses through to the row button, so clicking on the text counts as clicking
    // the row.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_where->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(m_text);
    lines->addWidget(m_where);
    row->addLayout(lines, 1);
}

void DecisionRow::setDecision(const Today::Decision &decision, const Copy &copy, const QDateTime &now)
{
    // The decision is written by a person and so goes through setUserText, while the caption is
    // the client's own formatted sentence.
    m_text->setUserText(decision.text);
    m_where->setText(Today::decisionWhere(decision, copy, now));
    setAccessibleName(decision.text);
    // Read back from the caption after it is set, so the description matches what is shown.
    setAccessibleDescription(m_where->text());
}

} // namespace tarnu
