#include "Tarnu/Space/CommentComposer.h"

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/FocusRing.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/Records/Block.h"

#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

constexpr auto kPostKeys = u"⌘↩";

Copy copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

QColor faded(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

CommentComposer::CommentComposer(const QString &ideaId, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_ideaId(ideaId)
    , m_objects(objects)
    , m_kind(QString::fromLatin1(Block::kThought))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(10);

    m_editor = new FieldEditor(this);
    m_editor->setTextStyle(Style::field);
    m_editor->setHooks({.submit = [this] { post(); }, .resized = [this] { recount(); }});
    m_editor->installEventFilter(this);
    placeText();
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        recount();
        refresh();
    });
    layout->addWidget(m_editor);

    m_actions = new QWidget(this);
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_kinds = new Segmented({}, m_kind, Segmented::Size::compact, m_actions);
    connect(
        m_kinds, &Segmented::activated, this, [this](const QVariant &value) { m_kind = value.toString(); });
    m_post = new TarnuButton(QString(), TarnuButton::Kind::primary, TarnuButton::Size::compact, m_actions);
    connect(m_post, &QAbstractButton::clicked, this, &CommentComposer::post);
    // Clicking the picker or the button leaves the keyboard in the field, so the box stays active.
    m_kinds->setFocusPolicy(Qt::TabFocus);
    m_post->setFocusPolicy(Qt::TabFocus);
    // Tab goes on from the field to the picker: the row stays while the keyboard is on it, or it
    // would fade away under the keyboard and hand it on past the controls below.
    m_kinds->installEventFilter(this);
    m_post->installEventFilter(this);
    row->addWidget(m_kinds, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_post, 0, Qt::AlignVCenter);
    layout->addWidget(m_actions);
    m_actionsFade = new QGraphicsOpacityEffect(m_actions);
    m_actionsFade->setOpacity(0);
    m_actions->setGraphicsEffect(m_actionsFade);
    m_actions->hide();

    m_ring = new FocusRing(this, kRingRadius, kRingOpacity);
    m_focusFade.setOnStep([this] {
        m_ring->setAmount(m_focusFade.value());
        update();
    });
    m_rowFade.setOnStep([this] { m_actionsFade->setOpacity(m_rowFade.value()); });
    m_rowFade.setOnFinished([this] {
        if (!active())
            m_actions->hide();
    });

    connect(objects.prefs, &Prefs::copyChanged, this, &CommentComposer::refreshTexts);
    connect(m_objects.theme, &Theme::changed, this, [this] {
        applyColors();
        update();
    });
    applyColors();
    refreshTexts();
    recount();
    refresh();

    // A comment of this idea that the server refused comes back here, also when it was written in
    // an earlier box of the same idea.
    if (Drafts *drafts = this->drafts()) {
        connect(drafts, &Drafts::returned, this, [this](const QString &key) {
            if (key == Drafts::commentKey(m_ideaId))
                takeReturnedDraft();
        });
        // The sign-in is ending and this box goes with the window's content: what is typed here
        // waits for the user's return.
        connect(drafts, &Drafts::gathering, this, [this] {
            if (Drafts *drafts = this->drafts(); drafts && !text().isEmpty())
                drafts->keep(Drafts::commentKey(m_ideaId), {text(), m_kind});
        });
        takeReturnedDraft();
    }
}

Drafts *CommentComposer::drafts() const
{
    return m_objects.session->drafts();
}

void CommentComposer::takeReturnedDraft()
{
    Drafts *drafts = this->drafts();
    // What the user is typing now is never overwritten: the draft waits until the box is empty.
    if (!drafts || !text().isEmpty())
        return;
    if (const std::optional<Drafts::Draft> draft = drafts->take(Drafts::commentKey(m_ideaId))) {
        setText(draft->text);
        setKind(draft->kind);
    }
}

// The ring may live in a container above the composer: it goes with the composer.
CommentComposer::~CommentComposer()
{
    delete m_ring;
}

QString CommentComposer::text() const
{
    return m_editor->toPlainText();
}

void CommentComposer::setText(const QString &text)
{
    if (text == m_editor->toPlainText())
        return;
    m_editor->setPlainText(text);
    m_editor->moveCursor(QTextCursor::End);
}

void CommentComposer::setKind(const QString &kind)
{
    m_kind = kind;
    m_kinds->setSelection(kind);
}

bool CommentComposer::active() const
{
    return m_focused || m_rowFocused || !text().isEmpty();
}

void CommentComposer::post()
{
    const QString typed = text();
    if (Block::trimmed(typed).isEmpty())
        return;
    // Nothing can be sent without a backend client: the text stays for a later try.
    if (!connected(m_objects))
        return;
    const QString kind = m_kind;
    const JSON content = Block::commentContent(kind, typed);
    m_editor->clear();
    // The typed text is kept with the idea until the server answers, wherever the user goes.
    const QPointer<Drafts> drafts = this->drafts();
    const quint64 ticket = drafts ? drafts->sent(Drafts::commentKey(m_ideaId), {typed, kind}) : 0;
    const QPointer<CommentComposer> self(this);
    write(m_objects,
        BlockWrites::create(m_ideaId, QStringLiteral("comment"), content, BlockWrites::newClientKey()),
        {.required = true,
            .done =
                [drafts, ticket] {
                    if (drafts)
                        drafts->answered(ticket);
                },
            .failed =
                [drafts, ticket, self, typed, kind] {
                    // The comment did not arrive: its text and kind go back to the idea's box (this
                    // one, or the next one shown), unless the user has started another one.
                    if (drafts) {
                        drafts->failed(ticket);
                        return;
                    }
                    if (!self || !self->text().isEmpty())
                        return;
                    self->setText(typed);
                    self->setKind(kind);
                }});
}

void CommentComposer::refresh()
{
    m_post->setEnabled(!Block::trimmed(text()).isEmpty());
    const bool show = active();
    if (show && !m_actions->isVisible()) {
        m_actions->show();
        m_rowFade.animate(1, kFadeSeconds);
    } else if (show) {
        if (m_rowFade.target() < 1)
            m_rowFade.animate(1, kFadeSeconds);
    } else if (m_actions->isVisible() && m_rowFade.target() > 0) {
        m_rowFade.animate(0, kFadeSeconds);
    }
    m_focusFade.animate(m_focused ? 1 : 0, kFadeSeconds);
}

void CommentComposer::refreshTexts()
{
    const Copy copy = copyOf(m_objects);
    m_editor->setPlaceholderText(copy[u"blocks.comment.empty"]);
    m_editor->setAccessibleName(copy[u"blocks.comment.empty"]);
    QList<Segmented::Option> options;
    for (const QString &kind : Block::commentKinds())
        options.append({kind, copy[QStringLiteral("mac.kind.") + kind]});
    m_kinds->setOptions(options);
    m_kinds->setSelection(m_kind);
    m_kinds->setAccessibleName(copy[u"mac.a11y.commentKind"]);
    m_post->setText(copy[u"mac.post"]);
    tip(m_post, copy[u"mac.post"], QString::fromUtf16(kPostKeys));
    Accessible::setShortcut(m_post, QString::fromUtf16(kPostKeys));
}

void CommentComposer::recount()
{
    // 1 to 6 lines high, growing with the text; beyond six it scrolls.
    const int lines = std::clamp(m_editor->visualLines(kMaxLines), 1, kMaxLines);
    const int h = int(std::ceil(m_editor->lineHeight() * lines));
    if (m_editor->height() == h && lines == m_shownLines)
        return;
    m_shownLines = lines;
    m_editor->setFixedHeight(h);
    m_editor->ensureCursorVisible();
}

void CommentComposer::placeText()
{
    // Each paragraph takes the direction of its own first strong letter and starts at the
    // interface's leading edge.
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(Qt::Alignment(Paint::leadingAlignment(isRightToLeft())));
    m_editor->document()->setDefaultTextOption(option);
}

void CommentComposer::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LayoutDirectionChange)
        placeText();
    QWidget::changeEvent(e);
}

void CommentComposer::applyColors()
{
    applyFieldColors(m_editor, m_editor->caret());
}

void CommentComposer::paintEvent(QPaintEvent *)
{
    //    ╭───────────────────╮
    //    │ field             │     raised, radius 16
    //    │ [kinds]    [Post] │     1-pt border: line → accent at 60 % while focused
    //    ╰───────────────────╯     (the focus ring, radius 19, is its own widget just outside)
    QPainter p(this);
    const qreal t = m_focusFade.value();
    const QRectF box = rect();
    Paint::fillContinuous(p, box, Tokens::Radius::xl, Kit::color(&ColorScheme::raised));
    Paint::strokeInside(p, box, Tokens::Radius::xl, 1,
        Paint::mix(Kit::color(&ColorScheme::line), faded(Kit::color(&ColorScheme::accent), 0.6), t));
}

void CommentComposer::mousePressEvent(QMouseEvent *e)
{
    // The whole box takes clicks: its margins focus the field.
    m_editor->setFocus(Qt::MouseFocusReason);
    e->accept();
}

void CommentComposer::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+Return passes through the field (it breaks no line) and posts from anywhere in the box.
    if (Shortcuts::matches(e->key(), e->modifiers(), QString::fromUtf16(kPostKeys))) {
        e->accept();
        if (m_post->isEnabled())
            post();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool CommentComposer::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const bool in = e->type() == QEvent::FocusIn;
        if (watched == m_editor) {
            m_focused = in;
            refresh();
        } else if (watched == m_kinds || watched == m_post) {
            // Another window taking the keyboard for a while leaves the row in place, so the
            // keyboard comes back to the control it left.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
            if (in || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)) {
                m_rowFocused = in;
                refresh();
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
