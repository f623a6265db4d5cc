#include "Tarnu/Blocks/PollBody.h"

#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Session.h"
#include "Tarnu/Symbols.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarnu {

namespace {

constexpr int kRowHeight = 36;
constexpr qreal kRadius = 9;

} // namespace

// ---- BodyMark ----------------------------------------------------------------------------------

BodyMark::BodyMark(const QString &name, qreal pointSize, PaletteColor color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(pointSize)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A mark beside a text, whose meaning readers get from the row's state.
    Accessible::setDecorative(this);
    const int side = int(std::ceil(Symbols::boxSide(pointSize)));
    setFixedSize(side, side);
    Kit::follow(this);
}

void BodyMark::setSymbol(const QString &name, PaletteColor color)
{
    if (name == m_name && color == m_color)
        return;
    m_name = name;
    m_color = color;
    update();
}

QSize BodyMark::sizeHint() const
{
    const int side = int(std::ceil(Symbols::boxSide(m_size)));
    return {side, side};
}

void BodyMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, rect(), m_name, m_size, Kit::color(m_color), Symbols::Weight::Regular,
        layoutDirection() == Qt::RightToLeft);
}

// ---- Tally -------------------------------------------------------------------------------------

namespace Poll {

Tally tally(const JSON &content, const QString &myId)
{
    Tally t;
    t.open = !Block::pollClosed(content);
    const JSON options = Records::member(content, "options", JSON::Kind::Array);
    if (!options.isArray())
        return t;
    t.optionCount = options.size();
    // Every option is counted, read in place; only the drawn ones are read further.
    const std::span<const JSON> all = options.elements();
    for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
        const JSON &option = all[size_t(i)];
        const JSON votes = Records::member(option, "votes", JSON::Kind::Array);
        const qsizetype count = votes.isArray() ? votes.size() : 0;
        t.total += count;
        t.leadingCount = std::max(t.leadingCount, count);
        if (i >= kMaxElementRows)
            continue;
        Option o;
        o.option = option;
        o.text = Block::text(option, "text");
        o.count = count;
        o.mine = count > 0 && Block::containsUser(votes, myId);
        t.options.append(o);
    }
    t.denominator = std::max<qsizetype>(t.total, 1);
    for (Option &o : t.options) {
        o.share = std::clamp(double(o.count) / double(t.denominator), 0.0, 1.0);
        o.leading = t.leadingCount >= 1 && o.count == t.leadingCount;
    }
    return t;
}

} // namespace Poll

// ---- PollRow -----------------------------------------------------------------------------------

PollRow::PollRow(QWidget *parent)
    : QAbstractButton(parent)
{
    // Checked when the option is the user's: screen readers hear the vote as the state.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_mark = new BodyMark(QStringLiteral("checkmark.circle.fill"), 13, &ColorScheme::accent, this);
    m_text = new Txt(QString(), TypeScale::body, 400, std::nullopt, this);
    m_text->setMaximumLines(1);
    m_count = new Txt(QString(), TypeScale::caption, 700, &ColorScheme::inkMuted, this);
    for (QWidget *w : {static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_count)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    // The row's name, state and description say all that these show.
    for (QWidget *w :
        {static_cast<QWidget *>(m_mark), static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_count)})
        Accessible::setDecorative(w);
    m_bar.setFollowsReduceMotion(false);
    m_bar.setOnStep([this] { update(); });
    Kit::follow(this);
}

void PollRow::setOption(const Poll::Option &option, const QString &countText, bool animated)
{
    m_option = option;
    m_mark->setVisible(option.mine);
    m_text->setWeight(option.mine ? 700 : 400);
    m_text->setUserText(option.text);
    m_count->setText(countText);
    setChecked(option.mine);
    setAccessibleName(option.text);
    if (!animated)
        m_bar.jump(option.share);
    else if (option.share != m_bar.target())
        m_bar.animate(option.share);
    update();
}

QString PollRow::labelText() const
{
    return m_text->text();
}

QString PollRow::countText() const
{
    return m_count->text();
}

bool PollRow::markShown() const
{
    return !m_mark->isHidden();
}

QSize PollRow::sizeHint() const
{
    return {QAbstractButton::sizeHint().width(), kRowHeight};
}

void PollRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double share = std::max(0.0, m_bar.value());
    const qreal width = box.width() * share;
    if (width > 0) {
        QRectF bar(box.left(), box.top(), width, box.height());
        if (layoutDirection() == Qt::RightToLeft)
            bar.moveRight(box.right());
        QPainterPath path;
        path.addRoundedRect(bar, std::min(kRadius, width / 2), kRadius);
        p.fillPath(path, Kit::color(m_option.leading ? &ColorScheme::accentSoft : &ColorScheme::fill));
    }
    QPen pen(Kit::color(m_option.mine ? &ColorScheme::lineStrong : &ColorScheme::line), 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    if (hasFocus()) {
        p.setPen(QPen(Kit::colors().focus(), 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }
}

// ---- PollBody ----------------------------------------------------------------------------------

PollBody::PollBody(const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent)
    : RedrawnBody(block, rights, parent)
    , m_objects(objects)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_question = new UserText(TypeScale::title, std::nullopt, &ColorScheme::ink, true, this);
    m_layout->addWidget(m_question);
    if (objects.session)
        connect(objects.session, &Session::meChanged, this, &PollBody::refresh);
    if (objects.prefs)
        connect(objects.prefs, &Prefs::copyChanged, this, &PollBody::refresh);
    refresh();
}

void PollBody::refresh()
{
    const JSON content = Block::content(m_block);
    m_question->setUserText(Block::text(content, "question"));
    const QString me = m_objects.session ? Block::text(m_objects.session->me(), "_id") : QString();
    const Poll::Tally t = Poll::tally(content, me);
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    const qsizetype kept = fitRows(m_rows, t.options.size(), m_layout, [this](int index) {
        auto *row = new PollRow(this);
        connect(row, &QAbstractButton::clicked, this, [this, row, index] {
            // The mark follows the record, not the click.
            row->setChecked(row->option().mine);
            vote(index);
        });
        return row;
    });
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setOption(t.options[i], copy.number(t.options[i].count), i < kept);
        // Readers hear the count as what it is.
        m_rows[i]->setAccessibleDescription(Copy::fill(
            copy[u"mac.a11y.votes"], {{QStringLiteral("count"), copy.number(t.options[i].count)}}));
        m_rows[i]->setEnabled(t.open && m_rights.canComment);
    }
    countRest(m_rest, this, m_layout, t.optionCount, copy);
}

void PollBody::vote(int index)
{
    if (index < 0 || index >= m_rows.size() || !m_rows[index]->isEnabled())
        return;
    const Poll::Option &option = m_rows[index]->option();
    // An option whose id stands for no whole number cannot be voted for.
    if (auto write = BlockWrites::setPollVote(m_block, option.option, !option.mine))
        tarnu::write(m_objects, *write);
}

} // namespace tarnu
