/*
 * ProsCons::side reads one side of the record: its title from "labels" or, when that is absent, a
 * fallback from the app's copy, and the texts of the first kMaxElementRows points with the full
 * count beside them. A ProsConsColumn shows a side's title and a line per point with a dot before
 * it, keeping its lines by place across updates. ProsConsBody holds the pros and cons columns side
 * by side in the success and danger inks, and refresh rebuilds both sides from the block on each
 * update and each change of copy.
 */
#include "Tarnu/Blocks/ProsConsBody.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// The 5-point dot before a point, in the column's colour at 0.6.
class Dot final : public QWidget {
public:
    Dot(quint32 ColorScheme::*color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(5, 5);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is read from the scheme at each paint, then drawn at 60% opacity with no
        // outline.
        QColor c = Kit::color(m_color);
        c.setAlphaF(0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(rect());
    }

private:
    quint32 ColorScheme::*m_color;
};

} // namespace

namespace ProsCons {

Side side(const JSON &content, bool pros, const QString &fallback)
{
    const char *key = pros ? "pros" : "cons";
    Side s;
    // A text under the side's key in "labels" is the title; otherwise the fallback is used and
    // marked as the app's own.
    if (const auto label = Records::text(Records::member(content, "labels", JSON::Kind::Object), key)) {
        s.title = *label;
    } else {
        s.title = fallback;
        s.defaultTitle = true;
    }
    const JSON list = Records::member(content, key, JSON::Kind::Array);
    if (list.isArray()) {
        // total keeps every point for the count below the lines, even past the points drawn.
        s.total = list.size();
        for (qsizetype i = 0; i < std::min(list.size(), kMaxElementRows); ++i)
            s.points.append(Block::text(list.at(i), "text"));
    }
    return s;
}

} // namespace ProsCons

ProsConsColumn::ProsConsColumn(PaletteColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    m_title = new Txt(QString(), Style::label.inked(color), this);
    m_layout->addWidget(m_title);
    // The stretch stays last: lines are inserted before it and sit at the column's top.
    m_layout->addStretch(1);
    // Ignored width lets the row's 1:1 stretch set the columns' widths, so long points wrap
    // instead of widening one column.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ProsConsColumn::setSide(const ProsCons::Side &side, const Copy &copy)
{
    // The app's own title is set as plain text; a label from the record goes through setUserText.
    if (side.defaultTitle)
        m_title->setText(side.title);
    else
        m_title->setUserText(side.title);
    // Points have no ids of their own: lines are kept by place and their texts rewritten.
    while (m_lines.size() > side.points.size()) {
        // Deleting the line takes its dot and text with it; the text entry goes too, keeping
        // m_lines and m_texts paired by index.
        delete m_lines.takeLast();
        m_texts.removeLast();
    }
    while (m_lines.size() < side.points.size()) {
        auto *line = new QWidget(this);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *text = new UserText(Style::body, line);
        // The dot sits in the middle of the text's first line, measured in whole pixels.
        const QFontMetricsF body = tarnu::metrics(Style::body, Kit::arabic());
        // Ascent and descent are rounded apart: a 17-pixel line gives the dot a top margin of (17
        // - 5) / 2 = 6, and qMax keeps it at 0 for a shorter line.
        const int lineHeight = qRound(body.ascent()) + qRound(body.descent());
        auto *dotBox = new QVBoxLayout;
        dotBox->setContentsMargins(0, qMax(0, (lineHeight - 5) / 2), 0, 0);
        dotBox->addWidget(new Dot(m_color, line));
        dotBox->addStretch(1);
        row->addLayout(dotBox);
        row->addWidget(text, 1);
        // The new line goes just before the trailing stretch.
        m_layout->insertWidget(m_layout->count() - 1, line);
        m_lines.append(line);
        m_texts.append(text);
    }
    // Every kept line gets its text again, since a point's text at a place may have changed.
    for (qsizetype i = 0; i < side.points.size(); ++i)
        m_texts[i]->setUserText(side.points[i]);
    // The side's full total lets the text under the lines count the points not drawn.
    countRest(m_rest, this, m_layout, side.total, copy);
}

QString ProsConsColumn::title() const
{
    return m_title->text();
}

QStringList ProsConsColumn::points() const
{
    QStringList texts;
    for (UserText *t : m_texts)
        texts.append(t->text());
    return texts;
}

ProsConsBody::ProsConsBody(const JSON &block, const Objects &objects, QWidget *parent)
    : BlockBody(parent)
    , m_block(block)
    , m_objects(objects)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_pros = new ProsConsColumn(&ColorScheme::successInk, this);
    m_cons = new ProsConsColumn(&ColorScheme::dangerInk, this);
    // Aligned to the top, a shorter column keeps its own height beside a taller one.
    row->addWidget(m_pros, 1, Qt::AlignTop);
    row->addWidget(m_cons, 1, Qt::AlignTop);
    connect(objects.prefs, &Prefs::copyChanged, this, &ProsConsBody::refresh);
    refresh();
}

void ProsConsBody::setBlock(const JSON &block)
{
    m_block = block;
    refresh();
}

void ProsConsBody::refresh()
{
    // One copy serves both sides' fallback titles and their counts.
    const Copy copy = m_objects.prefs->copy();
    const JSON content = Block::content(m_block);
    m_pros->setSide(ProsCons::side(content, true, copy[u"blocks.tradeoffs.for"]), copy);
    m_cons->setSide(ProsCons::side(content, false, copy[u"blocks.tradeoffs.against"]), copy);
}

} // namespace tarnu
