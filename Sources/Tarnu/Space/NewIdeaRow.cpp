/*
 * Paints and drives the two rows at the foot of the idea list. AddIdeaRow is a button with a hover
 * fade, a plus, a label and a shortcut hint. NewIdeaRow is a framed line edit that turns each
 * Return into an "ideas:create" call. add trims the draft, clears the field, raises the in-flight
 * count and starts the create coroutine without waiting for it. create lowers the count when the
 * call answers, then either hands the new id to the done callback or puts the title back and shows
 * a toast. While any create is outstanding, the in-flight count keeps the row from closing when
 * focus leaves.
 */
#include "Tarnu/Space/NewIdeaRow.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/RowPaint.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Space/IdeaRow.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/Records/Room.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QTextOption>
#include <QTimer>
#include <QUuid>

namespace tarnu {

namespace {

// Space between the number column and the text, and between the text and the key hint.
constexpr qreal kGap = 8;
// The hover highlight fades in and out over the theme's instant duration.
constexpr double kHoverSeconds = Tokens::Duration::instant;

// Reads the copy from prefs on every call, so text picks up a language change made after
// construction.
Copy copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

} // namespace

// ---- AddIdeaRow -----------------------------------------------------------------------------------

AddIdeaRow::AddIdeaRow(const Objects &objects, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_objects(objects)
{
    KeyboardFocus::install();
    setObjectName(QStringLiteral("addIdeaRow"));
    setFixedHeight(NewIdeaRow::kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_hint = new KeyHint(QStringLiteral("⇧⌘N"), KeyHint::Backdrop::surface, this);
    // The hint is visible only while the pointer is over the row; enterEvent and leaveEvent toggle
    // it.
    m_hint->hide();
    // Each tween step repaints, so paintEvent reads the fading value frame by frame.
    m_hoverFade.setOnStep([this] { update(); });
    // An empty action leaves a click doing nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // Label, accessible name and shortcut are reset whenever the copy changes.
    connect(m_objects.prefs, &Prefs::copyChanged, this, &AddIdeaRow::retext);
    Kit::follow(this);
    retext();
}

void AddIdeaRow::retext()
{
    setText(copyOf(m_objects)[u"t.space.newIdea"]);
    setAccessibleName(text());
    Accessible::setShortcut(this, QStringLiteral("⇧⌘N"));
    update();
}

void AddIdeaRow::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    // m_hover flips at once while the fade runs, so the label is narrowed for the hint right away.
    m_hover = true;
    m_hint->show();
    m_hoverFade.animate(1, kHoverSeconds);
}

void AddIdeaRow::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    m_hover = false;
    m_hint->hide();
    m_hoverFade.animate(0, kHoverSeconds);
}

void AddIdeaRow::resizeEvent(QResizeEvent *)
{
    // The hint sits against the trailing padding, centred vertically. For example, a 16-high hint
    // in a 28-high row gets y = 6. The box is mirrored for right-to-left layouts.
    const QSize s = m_hint->sizeHint();
    const QRectF box(
        width() - Tokens::Row::padding - s.width(), (height() - s.height()) / 2.0, s.width(), s.height());
    m_hint->setGeometry(Paint::mirrored(box, width(), isRightToLeft()).toRect());
}

void AddIdeaRow::paintEvent(QPaintEvent *)
{
    RowPaint paint(this);
    auto &[p, c, rtl, w, h] = paint;
    // The hover value runs from 0 to 1. It sets both the background's opacity and how far the ink
    // moves from faint to strong.
    const qreal hover = m_hoverFade.value();
    if (hover > 0)
        Paint::fillContinuous(
            p, QRectF(0, 0, w, h), Tokens::Row::radius, Paint::withOpacity(c.hover(), hover));
    const QColor faint = c.block(&ColorScheme::inkFaint);
    const QColor strong = c.block(&ColorScheme::ink2);
    const QColor ink = Paint::mix(faint, strong, hover);
    // The plus against the trailing edge of the number's box.
    const qreal side = Symbols::boxSide(11);
    // The plus ends where the number column ends, so it lines up with the numbers of the idea rows
    // above.
    const QRectF plus(Tokens::Row::padding + Tokens::Row::numberWidth - side, (h - side) / 2, side, side);
    Symbols::paint(
        p, Paint::mirrored(plus, w, rtl), QStringLiteral("plus"), 11, ink, Symbols::Weight::Semibold);
    if (KeyboardFocus::shows(this)) {
        p.setPen(QPen(c.focus(), 2));
        p.setBrush(Qt::NoBrush);
        // The 2-pixel focus ring is inset by 1 pixel, with its radius reduced by 1, so it stays
        // inside the row's rounded corners.
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), Tokens::Row::radius - 1, Tokens::Row::radius - 1);
    }
    const qreal x = Tokens::Row::padding + Tokens::Row::numberWidth + kGap;
    // Room for the hint is reserved only while hovering, because the hint is hidden otherwise.
    const qreal hintWidth = m_hover ? m_hint->width() + kGap : 0;
    p.setFont(tarnu::font(Style::rowTitle));
    p.setPen(ink);
    // AlignAbsolute keeps left and right from being flipped a second time; the rectangle is
    // already mirrored.
    QTextOption option(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The width is clamped at 0, so a very narrow row draws into an empty box rather than a
    // negative one.
    p.drawText(Paint::mirrored(
                   QRectF(x, 0, std::max<qreal>(0, w - x - Tokens::Row::padding - hintWidth), h), w, rtl),
        text(), option);
}

// ---- NewIdeaRow -----------------------------------------------------------------------------------

QString NewIdea::title(const QString &draft)
{
    return draft.trimmed();
}

Args NewIdea::createArgs(const JSON &room, const QString &title, const QString &clientKey)
{
    Args args;
    args.insert(QStringLiteral("spaceId"), Room::id(room));
    args.insert(QStringLiteral("title"), title);
    args.insert(QStringLiteral("clientKey"), clientKey);
    return args;
}

NewIdeaRow::NewIdeaRow(int number, const JSON &room, const Objects &objects, Done onDone,
    std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_room(room)
    , m_objects(objects)
    , m_onDone(std::move(onDone))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("newIdeaRow"));
    // The fixed height adds the ring's width above and below the row body.
    setFixedHeight(kHeight + 2 * kRing);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("newIdeaField"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setFont(tarnu::font(Style::rowTitleStrong));
    // The filter catches Escape and focus loss on the field.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &NewIdeaRow::add);
    // The base is transparent so the painted row body shows through the field. Colours,
    // placeholder and accessible name are rebuilt from the current scheme and copy.
    const auto restyle = [this] {
        const Colors &c = Kit::colors();
        QPalette pal = m_field->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, c.block(&ColorScheme::ink));
        pal.setColor(QPalette::Highlight, c.block(&ColorScheme::interactiveAccent));
        pal.setColor(QPalette::HighlightedText, c.block(&ColorScheme::raised));
        pal.setColor(QPalette::PlaceholderText, c.block(&ColorScheme::inkFaint));
        m_field->setPalette(pal);
        const Copy copy = copyOf(m_objects);
        m_field->setPlaceholderText(copy[u"t.space.newIdea"]);
        m_field->setAccessibleName(copy[u"t.space.newIdea"]);
        describe();
        update();
    };
    Kit::follow(this, restyle);
    connect(m_objects.prefs, &Prefs::copyChanged, this, restyle);
    // Run once now so the field starts out styled and labelled.
    restyle();
}

void NewIdeaRow::setNumber(int number)
{
    // An unchanged number skips the relayout.
    if (number == m_number)
        return;
    m_number = number;
    describe();
    // A number with more digits moves the field along.
    QResizeEvent relayout(size(), size());
    // A resize event with an unchanged size recomputes the field's geometry for the new number
    // width.
    resizeEvent(&relayout);
    update();
}

QString NewIdeaRow::draft() const
{
    return m_field->text();
}

void NewIdeaRow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Focused on the next turn, once the row has its place.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void NewIdeaRow::resizeEvent(QResizeEvent *)
{
    // The field starts after the ring, the padding, this number's width and the gap; more digits
    // push it further along.
    const qreal x = kRing + Tokens::Row::padding + IdeaRow::numberWidth(m_number) + kGap;
    // The width is clamped at 0 for rows narrower than the fixed parts.
    const QRectF box(x, kRing, std::max<qreal>(0, width() - x - kRing - Tokens::Row::padding), kHeight);
    m_field->setGeometry(Paint::mirrored(box, width(), isRightToLeft()).toRect());
}

void NewIdeaRow::close()
{
    if (m_onClose)
        m_onClose();
}

void NewIdeaRow::setInFlight(int count)
{
    // Clamped at 0, so an extra decrement never leaves a negative count.
    m_inFlight = std::max(0, count);
    describe();
}

void NewIdeaRow::describe()
{
    // Readers hear which idea the row makes ("Idea 6"), not a bare number, and that the field is
    // waiting for the server.
    const Copy copy = copyOf(m_objects);
    // The "n" placeholder of the copy string is filled with the formatted number, and an ellipsis
    // is added while creates are pending.
    const QString which = Copy::fill(copy[u"mac.slide"], {{QStringLiteral("n"), copy.number(m_number)}});
    m_field->setAccessibleDescription(busy() ? which + QStringLiteral(" …") : which);
}

bool NewIdeaRow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_field) {
        // Escape closes the row and is consumed, so the field never sees it.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
            // Another window or a menu taking the keys is not leaving the row. While a create is
            // on its way the row stays, so a failed title has a field to come back to.
            const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
            // The row closes only when focus truly left, no create is pending and the trimmed
            // draft is empty.
            if (left && !busy() && NewIdea::title(m_field->text()).isEmpty()) {
                // The check runs again on the next turn, because focus may come back meanwhile
                // (add refocuses the field the same way). The QPointer skips it if the row has
                // been destroyed.
                QTimer::singleShot(0, this, [self = QPointer<NewIdeaRow>(this)] {
                    if (self && !self->m_field->hasFocus() && !self->busy()
                        && NewIdea::title(self->m_field->text()).isEmpty())
                        self->close();
                });
            }
        }
    }
    // Apart from Escape, every event reaches the field unchanged.
    return QWidget::eventFilter(watched, e);
}

void NewIdeaRow::add()
{
    // Every Return sends its own request, also while earlier ones are still on their way.
    const QString title = NewIdea::title(m_field->text());
    // Return on an empty or blank draft closes the row, just as Escape does.
    if (title.isEmpty()) {
        close();
        return;
    }
    // The field is cleared before the request, so the next title can be typed at once.
    m_field->clear();
    setInFlight(m_inFlight + 1);
    // Each request gets a fresh UUID, without braces, as its client key.
    Args args = NewIdea::createArgs(m_room, title, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // create is static and gets the row, toasts and prefs as QPointers. Once any of them is
    // destroyed it reads null. onDone is copied, so it can still be called after the row is gone.
    QCoro::Task<> task = create(m_objects.backend, QPointer<NewIdeaRow>(this), std::move(args), title,
        m_onDone, QPointer<Toasts>(m_objects.toasts), QPointer<Prefs>(m_objects.prefs));
    // The task is not awaited, so add returns at once.
    fireAndForget(std::move(task));
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<> NewIdeaRow::create(Backend *backend, QPointer<NewIdeaRow> self, Args args, QString title,
    Done onDone, QPointer<Toasts> toasts, QPointer<Prefs> prefs)
{
    // An empty id means the create failed.
    std::optional<QString> id;
    // Without a backend nothing is sent: a failure like any other.
    if (backend) {
        // Any exception from the call or the await counts as a failure.
        try {
            QCoro::Task<QString> pending
                = backend->call<QString>(QStringLiteral("ideas:create"), std::move(args));
            id = co_await std::move(pending);
        } catch (...) {
            id.reset();
        }
    }
    // The count is lowered only while the row still exists.
    if (self)
        self->setInFlight(self->m_inFlight - 1);
    if (id) {
        // Selects the new idea even when the row has closed meanwhile.
        if (onDone)
            onDone(id);
        co_return;
    }
    // The typed title comes back unless something new has been typed (or another refused title
    // has come back) since: nothing typed is overwritten.
    if (self && self->m_field->text().isEmpty())
        self->m_field->setText(title);
    // The failure toast needs both toasts and prefs to still exist.
    if (toasts && prefs)
        toasts->show(prefs->copy()[u"t.space.addIdeaFailed"]);
}

void NewIdeaRow::paintEvent(QPaintEvent *)
{
    //   ╭──────────── ring, 3 outside ─────────────╮
    //   │ ┌─8─[ n ]─8─field……………………………………─8─┐ │  raised, accent stroke at 60 %
    //   ╰──────────────────────────────────────────╯
    RowPaint paint(this);
    auto &[p, c, rtl, w, h] = paint;
    // The body is inset by kRing on every side and is kHeight high.
    const QRectF body(kRing, kRing, w - 2 * kRing, kHeight);
    Paint::fillContinuous(p, body, Tokens::Row::radius, c.block(&ColorScheme::raised));
    p.setBrush(Qt::NoBrush);
    // The 1-pixel accent stroke, at 60 % opacity, is drawn half a pixel inside the body so it
    // lands on whole pixels.
    p.setPen(QPen(Paint::withOpacity(c.block(&ColorScheme::accent), 0.6), 1));
    p.drawRoundedRect(
        body.adjusted(0.5, 0.5, -0.5, -0.5), Tokens::Row::radius - 0.5, Tokens::Row::radius - 0.5);
    // The ring shows whenever the row is open.
    p.setPen(QPen(c.focus(), 3));
    // A 3-pixel pen centred 1.5 pixels in fills the outer kRing band. Its radius is grown by kRing
    // minus 1.5, so it stays concentric with the body's corners.
    p.drawRoundedRect(QRectF(0, 0, w, h).adjusted(1.5, 1.5, -1.5, -1.5), Tokens::Row::radius + kRing - 1.5,
        Tokens::Row::radius + kRing - 1.5);

    const QRectF numberBox = Paint::mirrored(
        QRectF(kRing + Tokens::Row::padding, kRing, IdeaRow::numberWidth(m_number), kHeight), w, rtl);
    p.setFont(tarnu::font(Style::rowNumber));
    p.setPen(c.block(Style::rowNumber.ink));
    // The number is aligned to the trailing side of its box: right in left-to-right layouts, left
    // in right-to-left ones. The forced left-to-right direction keeps its digits in order.
    QTextOption option(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight));
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(numberBox, copyOf(m_objects).number(m_number), option);
}

} // namespace tarnu
