/*
 * A dialog asking whether to quit while writes are still unanswered, with a danger button to quit
 * anyway and a primary button to wait. retranslate rebuilds its title, text and button labels from
 * the stored count and drafts, and it runs again on setUnsent and on every copy change. Each way
 * out calls the done callback: a button click reports its own choice, while Escape, the dialog's
 * own dismiss, closing and destruction report wait.
 */
#include "Tarnu/App/UnsentPrompt.h"

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Chrome/PromptParts.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Bidi.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnu {

UnsentPrompt::UnsentPrompt(
    int count, const QList<Drafts::Draft> &typed, Prefs *prefs, std::function<void(Choice)> done)
    : QWidget(nullptr, Qt::Dialog)
    , m_prefs(prefs)
    , m_count(count)
    , m_typed(typed)
    , m_done(std::move(done))
{
    setObjectName(QStringLiteral("unsentPrompt"));
    setWindowTitle(QStringLiteral("Tarnu"));
    setFocusPolicy(Qt::ClickFocus);
    const PromptParts parts = PromptParts::make();
    m_text = parts.text;
    QHBoxLayout *buttons = parts.buttons;
    // The stretch goes before both buttons, so they sit at the trailing edge with wait last.
    buttons->addStretch(1);
    m_quit = new TarnuButton(QString(), TarnuButton::Kind::danger, TarnuButton::Size::regular);
    m_wait = new TarnuButton(QString(), TarnuButton::Kind::primary, TarnuButton::Size::regular);
    buttons->addWidget(m_quit);
    buttons->addWidget(m_wait);
    connect(m_quit, &QAbstractButton::clicked, this, [this] { answer(Choice::quitAnyway); });
    connect(m_wait, &QAbstractButton::clicked, this, [this] { answer(Choice::wait); });

    // The dialog's dismiss answers wait, the same as Escape.
    m_dialog = new Dialog(
        QString(), QStringLiteral("flag"), kWidth, parts.content, parts.footer, this,
        [this] { answer(Choice::wait); }, m_prefs);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(m_dialog);
    Kit::follow(this);
    connect(m_prefs, &Prefs::copyChanged, this, &UnsentPrompt::retranslate);
    // Runs once now so every text is set before the window first shows.
    retranslate();
    // Waiting is the safe answer, and the one Return gives.
    m_wait->setFocus(Qt::OtherFocusReason);
}

UnsentPrompt::~UnsentPrompt()
{
    // A prompt that goes unanswered waits.
    m_done(Choice::wait);
}

QString UnsentPrompt::message(int count, const QList<Drafts::Draft> &typed, Prefs *prefs)
{
    const Copy copy = prefs->copy();
    // The parts are joined with spaces into one paragraph: the count sentence, the quotes, an
    // optional "more" sentence and the closing sentence.
    QStringList lines {copy.count(u"mac.unsent.text", count)};
    for (qsizetype i = 0; i < typed.size() && i < kQuoted; ++i) {
        // The first line of what was typed, in its own direction.
        QString quote = typed.at(i).text.section(QLatin1Char('\n'), 0, 0).simplified();
        if (quote.size() > kQuoteLength) {
            // A quote longer than kQuoteLength keeps kQuoteLength − 1 characters plus the
            // ellipsis, so it ends exactly kQuoteLength long unless the trim below shortens it.
            qsizetype cut = kQuoteLength - 1;
            // If the last kept unit is a high surrogate, its pair would fall past the cut, so it
            // goes too.
            if (quote.at(cut - 1).isHighSurrogate())
                --cut; // never half a character
            quote = quote.left(cut).trimmed() + QChar(0x2026);
        }
        // A draft whose first line is blank adds no quote but still counts toward kQuoted.
        if (!quote.isEmpty())
            lines << Copy::fill(copy[u"mac.unsent.quote"], {{QStringLiteral("text"), Bidi::isolate(quote)}});
    }
    // Counted from all drafts: with kQuoted at 3, five drafts would give three quotes and a "more"
    // of 2.
    if (typed.size() > kQuoted)
        lines << copy.count(u"mac.unsent.more", typed.size() - kQuoted);
    lines << copy[u"mac.unsent.after"];
    return lines.join(QLatin1Char(' '));
}

void UnsentPrompt::setUnsent(int count, const QList<Drafts::Draft> &typed)
{
    m_count = count;
    m_typed = typed;
    retranslate();
}

void UnsentPrompt::retranslate()
{
    const Copy copy = m_prefs->copy();
    // Only the "ar" locale lays out right to left.
    setLayoutDirection(m_prefs->locale() == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    const QString title = copy[u"mac.unsent.title"];
    const QString text = message(m_count, m_typed, m_prefs);
    m_dialog->titleView()->setText(title);
    m_text->setText(text);
    m_wait->setText(copy[u"mac.unsent.wait"]);
    m_wait->setAccessibleName(copy[u"mac.unsent.wait"]);
    m_quit->setText(copy[u"mac.unsent.quitAnyway"]);
    m_quit->setAccessibleName(copy[u"mac.unsent.quitAnyway"]);
    setAccessibleName(Accessible::spoken(title));
    setAccessibleDescription(Accessible::spoken(text));
    // The layout has a fixed size, so the window resizes to fit the new text.
    adjustSize();
}

void UnsentPrompt::answer(Choice choice)
{
    // close() runs closeEvent, which then reports wait as well; TarnuApp's callback acts only on
    // quitAnyway.
    m_done(choice);
    close();
}

void UnsentPrompt::keyPressEvent(QKeyEvent *e)
{
    // Escape counts as an answer of wait; other keys keep their default handling.
    if (e->key() == Qt::Key_Escape) {
        answer(Choice::wait);
        return;
    }
    QWidget::keyPressEvent(e);
}

void UnsentPrompt::closeEvent(QCloseEvent *e)
{
    m_done(Choice::wait);
    QWidget::closeEvent(e);
}

void UnsentPrompt::paintEvent(QPaintEvent *)
{
    // The window's ground is the canvas; the dialog's card lies on it with its shadows.
    QPainter p(this);
    // Fills the whole window, including the space around the dialog's card.
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
