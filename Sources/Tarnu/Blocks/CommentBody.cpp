#include "Tarnu/Blocks/CommentBody.h"

#include "Tarnu/Blocks/BlockLook.h"
#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/TextBudget.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnu {

namespace {

constexpr double kFade = Tokens::Duration::fast;

Copy copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

QString myId(const Objects &objects)
{
    return Block::text(objects.session->me(), "_id");
}

// Escape in the reply field closes it at once; the typed text stays.
class EscapeCloses final : public QObject {
public:
    EscapeCloses(QObject *parent, std::function<void()> close)
        : QObject(parent)
        , m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            m_close();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_close;
};

} // namespace

// ---- AnswerRow ---------------------------------------------------------------------------------

AnswerRow::AnswerRow(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addSpacing(2);
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 20}, this);
    Accessible::setDecorative(m_avatar);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_name = new Txt(QString(), Style::nameCaption, this);
    m_name->setMaximumLines(1);
    m_text = new UserText(Style::body, this);
    column->addWidget(m_name);
    column->addWidget(m_text);
    row->addLayout(column, 1);
}

void AnswerRow::setAnswer(
    const QString &authorName, const std::optional<QString> &imageUrl, const QString &text)
{
    m_avatar->setPerson(authorName, imageUrl);
    m_name->setUserText(authorName);
    m_text->setUserText(text);
}

QString AnswerRow::authorName() const
{
    return m_name->text();
}

QString AnswerRow::text() const
{
    return m_text->text();
}

// ---- CommentBody -------------------------------------------------------------------------------

CommentBody::CommentBody(
    const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent)
    : BlockBody(parent)
    , m_block(block)
    , m_rights(rights)
    , m_objects(objects)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);

    m_text = new UserText(Style::title, this);
    m_layout->addWidget(m_text);

    m_answersBox = new QWidget(this);
    m_answers = new QVBoxLayout(m_answersBox);
    m_answers->setContentsMargins(0, 0, 0, 0);
    m_answers->setSpacing(10);
    m_layout->addWidget(m_answersBox);

    m_actions = new QWidget(this);
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_agree = new TarnuButton(QString(), QStringLiteral("hand.thumbsup"), TarnuButton::Kind::quiet,
        TarnuButton::Size::compact, m_actions);
    // A toggle button for screen readers; its state is the agreement the server holds, never the
    // click.
    m_agree->setCheckable(true);
    Accessible::setRole(m_agree, QAccessible::Button);
    connect(m_agree, &QAbstractButton::clicked, this, [this] {
        m_agree->setChecked(m_agreed);
        toggleAgree();
    });
    m_replyButton
        = new TarnuButton(QString(), TarnuButton::Kind::quiet, TarnuButton::Size::compact, m_actions);
    connect(m_replyButton, &QAbstractButton::clicked, this, &CommentBody::toggleReplying);
    row->addWidget(m_agree);
    row->addWidget(m_replyButton);
    row->addStretch(1);
    m_layout->addWidget(m_actions);

    // The reply field is made the first time Reply is pressed: most comments are only read.
    m_replyFocus = new FocusFlag(this);
    m_fade.setOnStep([this] {
        if (m_fieldFade)
            m_fieldFade->setOpacity(m_fade.value());
    });
    m_fade.setOnFinished([this] {
        if (!m_replying && m_field)
            m_field->hide();
    });

    connect(objects.session, &Session::meChanged, this, &CommentBody::refresh);
    connect(objects.prefs, &Prefs::copyChanged, this, &CommentBody::refreshLabels);
    refresh();

    // A reply to this comment that the server refused comes back into its field, also when it was
    // typed in an earlier view of the comment.
    if (Drafts *drafts = objects.session->drafts()) {
        connect(drafts, &Drafts::returned, this, [this](const QString &key) {
            if (key == Drafts::replyKey(m_block.id()))
                takeReturnedReply();
        });
        // The sign-in is ending: a reply being typed waits for the user's return.
        connect(drafts, &Drafts::gathering, this, [this, drafts] {
            if (!reply().isEmpty())
                drafts->keep(Drafts::replyKey(m_block.id()), {reply(), {}});
        });
        takeReturnedReply();
    }
}

void CommentBody::takeReturnedReply()
{
    Drafts *drafts = m_objects.session->drafts();
    // A reply being typed is never overwritten; nothing goes back where the user may not comment.
    if (!drafts || !m_rights.canComment || !reply().isEmpty())
        return;
    if (const std::optional<Drafts::Draft> draft = drafts->take(Drafts::replyKey(m_block.id()))) {
        setReplying(true, Animate::No);
        m_field->setText(draft->text);
    }
}

CommentBody::~CommentBody() = default;

void CommentBody::setBlock(const JSON &block)
{
    m_block = block;
    refresh();
}

void CommentBody::takeBlock(const JSON &block)
{
    if (m_text->hasSelectedText())
        m_text->setSelection(0, 0);
    m_block = block;
    refresh();
    takeReturnedReply();
}

void CommentBody::setRights(const BlockRights &rights)
{
    m_rights = rights;
    refresh();
}

QString CommentBody::reply() const
{
    return m_field ? m_field->text() : QString();
}

TarnuField *CommentBody::ensureField()
{
    if (m_field)
        return m_field;
    m_field = new TarnuField(
        copyOf(m_objects)[u"blocks.comment.answerPlaceholder"], {.height = 34},
        FocusLink::toBool(m_replyFocus), [this] { sendReply(); }, this);
    m_field->editor()->installEventFilter(
        new EscapeCloses(this, [this] { setReplying(false, Animate::No); }));
    m_fieldFade = new QGraphicsOpacityEffect(m_field);
    m_fieldFade->setOpacity(0);
    m_field->setGraphicsEffect(m_fieldFade);
    m_field->hide();
    labelField(copyOf(m_objects));
    m_layout->addWidget(m_field);
    // Made late, the field would come last in the window's Tab order: it follows Reply.
    QWidget *before = m_replyButton;
    for (QWidget *w : m_field->findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(before, w);
            before = w;
        }
    }
    return m_field;
}

void CommentBody::labelField(const Copy &copy)
{
    m_field->setPlaceholder(copy[u"blocks.comment.answerPlaceholder"]);
    // The reply field is named as the button that opens it; its placeholder describes it.
    for (QWidget *w : {static_cast<QWidget *>(m_field), m_field->editor()}) {
        w->setAccessibleName(copy[u"mac.reply"]);
        w->setAccessibleDescription(copy[u"blocks.comment.answerPlaceholder"]);
    }
}

QList<AnswerRow *> CommentBody::answerRows() const
{
    QList<AnswerRow *> rows;
    for (int i = 0; i < m_answers->count(); ++i) {
        if (auto *row = qobject_cast<AnswerRow *>(m_answers->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void CommentBody::refresh()
{
    const JSON content = Block::content(m_block);
    const QString text = Block::text(content, "text");
    // Counted in what can be seen of it: a megabyte is never walked to learn it is long.
    if (Block::characterCount(TextBudget::name(text)) <= kShortText)
        m_text->setTextStyle(Style::title);
    else
        m_text->setTextStyle(Style::bodyLg);
    m_text->setUserText(text);

    m_agreed = Block::containsUser(Block::agrees(content), myId(m_objects));
    m_agree->setChecked(m_agreed);
    m_agree->setKind(m_agreed ? TarnuButton::Kind::soft : TarnuButton::Kind::quiet);
    m_agree->setSymbol(m_agreed ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsup"));
    refreshLabels();
    refreshAnswers();

    m_actions->setVisible(m_rights.canComment);
    if (!m_rights.canComment && m_replying)
        setReplying(false, Animate::No);
}

void CommentBody::refreshLabels()
{
    const Copy copy = copyOf(m_objects);
    const qsizetype count = Block::agrees(Block::content(m_block)).size();
    QString agree = copy[u"blocks.comment.agree"];
    if (count > 0)
        agree += QLatin1Char(' ') + copy.number(count);
    m_agree->setText(agree);
    m_replyButton->setText(copy[u"mac.reply"]);
    // Many comments show at once: each Agree and Reply names the comment it acts on, as the
    // card's More does, by its author and its own first words.
    const QString kind = copy[BlockLook::labelKey(Block::type(m_block), Block::content(m_block))];
    const QString author = Block::authorName(m_block);
    const QString words = BlockLook::ownWords(Block::content(m_block));
    const auto about = [&](const char16_t *key, const char16_t *keyWithoutName) {
        const QString what = author.isEmpty()
            ? Copy::fill(copy[keyWithoutName], {{QStringLiteral("kind"), kind}})
            : Copy::fill(copy[key],
                {{QStringLiteral("kind"), copy.isArabic() ? kind : kind.toLower()},
                    {QStringLiteral("name"), author}});
        return words.isEmpty() ? what
                               : Copy::fill(copy[u"mac.a11y.about"],
                                   {{QStringLiteral("what"), what}, {QStringLiteral("words"), words}});
    };
    m_replyButton->setAccessibleName(about(u"mac.a11y.replyTo", u"mac.a11y.replyToKind"));
    m_agree->setAccessibleName(about(u"mac.a11y.agreeTo", u"mac.a11y.agreeToKind"));
    // The count the button shows.
    m_agree->setAccessibleDescription(agree);
    if (m_field)
        labelField(copy);
}

void CommentBody::refreshAnswers()
{
    // Rows are kept by the answer's id, so a live update leaves a row that did not change alone
    // (its selection included). Equal ids (answers without one and with the same text) take
    // their place in order.
    QHash<QString, AnswerRow *> kept;
    QList<QString> order;
    QHash<QString, int> seen;
    const QList<Block::Answer> answers = Block::answers(Block::content(m_block));
    for (const Block::Answer &answer : answers) {
        const QString key = answer.id + QLatin1Char('#') + QString::number(seen[answer.id]++);
        AnswerRow *row = m_rows.take(key);
        if (!row)
            row = new AnswerRow(m_answersBox);
        row->setAnswer(answer.authorName, answer.authorImageUrl, answer.text);
        kept.insert(key, row);
        order.append(key);
    }
    for (AnswerRow *gone : std::as_const(m_rows))
        delete gone;
    m_rows = kept;
    if (order != m_order) {
        for (int i = 0; i < order.size(); ++i) {
            AnswerRow *row = m_rows.value(order[i]);
            m_answers->removeWidget(row);
            m_answers->insertWidget(i, row);
        }
        m_order = order;
    }
    m_answersBox->setVisible(!answers.isEmpty());
}

void CommentBody::toggleAgree()
{
    write(m_objects, BlockWrites::setCommentAgree(m_block, !m_agreed));
}

void CommentBody::toggleReplying()
{
    setReplying(!m_replying, Animate::Yes);
}

void CommentBody::setReplying(bool replying, Animate animated)
{
    if (!replying && !m_field) {
        m_replying = false;
        return;
    }
    ensureField();
    if (replying == m_replying && (replying ? m_field->isVisible() : !m_field->isVisible()))
        return;
    m_replying = replying;
    if (replying) {
        m_field->show();
        if (animated == Animate::Yes) {
            m_fade.animate(1, kFade);
        } else {
            m_fade.jump(1);
            m_fieldFade->setOpacity(1);
        }
        // Asked on the next turn, once the field is on screen.
        const QPointer<CommentBody> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_replying)
                self->m_replyFocus->setValue(true);
        });
    } else {
        // The keyboard in the closing field goes back to Reply, not nowhere.
        QWidget *focus = window()->focusWidget();
        const bool keyboardInField = focus && (focus == m_field || m_field->isAncestorOf(focus));
        m_replyFocus->setValue(false);
        if (keyboardInField && m_replyButton->isVisible())
            TabStops::give(m_replyButton, true);
        if (animated == Animate::Yes) {
            m_fade.animate(0, kFade);
        } else {
            m_fade.jump(0);
            m_fieldFade->setOpacity(0);
            m_field->hide();
        }
    }
}

void CommentBody::sendReply()
{
    if (!m_field)
        return;
    const QString typed = m_field->text();
    const QString text = Block::trimmed(typed);
    if (text.isEmpty())
        return;
    // Without a backend client nothing can be sent: the reply stays where it is.
    if (!connected(m_objects))
        return;
    m_field->setText(QString());
    setReplying(false, Animate::No);
    // The typed text is kept with the comment until the server answers, wherever the user goes.
    const QPointer<Drafts> drafts = m_objects.session->drafts();
    const quint64 ticket = drafts ? drafts->sent(Drafts::replyKey(m_block.id()), {typed, {}}) : 0;
    const QPointer<CommentBody> self(this);
    write(m_objects, BlockWrites::addCommentAnswer(m_block, text),
        {.required = true,
            .done =
                [drafts, ticket] {
                    if (drafts)
                        drafts->answered(ticket);
                },
            .failed =
                [drafts, ticket, self, typed] {
                    // The answer did not arrive: the typed text goes back to the comment's field
                    // (this one, or the next one shown), unless something new is typed.
                    if (drafts) {
                        drafts->failed(ticket);
                        return;
                    }
                    if (!self || !self->reply().isEmpty())
                        return;
                    self->setReplying(true, Animate::No);
                    self->m_field->setText(typed);
                }});
}

} // namespace tarnu
