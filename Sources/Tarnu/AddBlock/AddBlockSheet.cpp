#include "Tarnu/AddBlock/AddBlockSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Controls/FocusRing.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/Write.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/Copy.h"

#include <QUuid>

#include <algorithm>

namespace tarnu {

namespace {

// Room kept around the fields inside the scrolled area, so their focus rings are not cut off by
// its edges; the area reaches out by as much, so the fields still line up with the header.
constexpr int kRingRoom = FocusRing::kOutset + 1;

} // namespace

// ---- SheetScroll ---------------------------------------------------------------------------------

SheetScroll::SheetScroll(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The area shows nothing of its own to focus: Tab goes from field to field.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Like every list of the app, it scrolls without a bar: by the wheel, and by the focus moving.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The card shows through: the scroll area would fill itself with the window colour.
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

QSize SheetScroll::sizeHint() const
{
    // The whole content: QScrollArea's own hint stops at a few hundred points.
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
    const QMargins m = contentsMargins();
    return {hint.width() + m.left() + m.right(), hint.height() + m.top() + m.bottom()};
}

QSize SheetScroll::minimumSizeHint() const
{
    // Room for one field at least; the sheet's header and footer keep theirs.
    const int least = AddBlockSheet::kFieldHeight + 2 * kRingRoom;
    return {0, std::min(least, sizeHint().height())};
}

void SheetScroll::reveal(QWidget *w)
{
    if (!w || !widget() || !widget()->isAncestorOf(w))
        return;
    // A row added a moment ago has no place yet: settle the layout before scrolling to it.
    if (QLayout *layout = widget()->layout())
        layout->activate();
    QEvent settle(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &settle);
    m_revealed = w;
    ensureWidgetVisible(w, 0, kRingRoom);
}

void SheetScroll::keepRevealed()
{
    QWidget *focus = QApplication::focusWidget();
    if (m_revealed && focus && (m_revealed == focus || m_revealed->isAncestorOf(focus)))
        ensureWidgetVisible(m_revealed, 0, kRingRoom);
}

void SheetScroll::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    // The host fits a growing sheet into the window after the focus has moved: the focused row
    // would otherwise end up below the shortened area.
    keepRevealed();
}

bool SheetScroll::eventFilter(QObject *watched, QEvent *e)
{
    // The content grew or shrank (a row added): the sheet asks its host for the new height.
    if (watched == widget() && e->type() == QEvent::LayoutRequest)
        updateGeometry();
    const bool handled = QScrollArea::eventFilter(watched, e);
    // The content took its new height after the focus moved into a new row.
    if (watched == widget() && e->type() == QEvent::Resize)
        keepRevealed();
    return handled;
}

// ---- AddBlockSheet -------------------------------------------------------------------------------

AddBlockSheet::AddBlockSheet(
    NewBlockKind kind, const QString &ideaId, const Objects &objects, QWidget *parent)
    : SheetBase(parent)
    , m_kind(kind)
    , m_ideaId(ideaId)
    , m_objects(objects)
    , m_modal(Modal::addBlock(kind, ideaId))
{
    setObjectName(QStringLiteral("addBlockSheet"));
    m_focus = new FocusNumber(std::nullopt, this);
    const Copy copy = m_objects.prefs->copy();

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    column->setSpacing(10);

    const AddBlockForm::Form &form = AddBlockForm::form(m_kind);
    for (const AddBlockForm::Field &spec : form.fields) {
        TarnuField *f = field(hint(spec), spec.lines, int(m_fields.size()));
        column->addWidget(f);
        m_fields << f;
    }

    if (AddBlockForm::hasRows(m_kind)) {
        m_list = new QWidget;
        // Rows are added above the add button: readers still meet them first.
        Accessible::setReadInPlaceOrder(m_list);
        auto *rows = new QVBoxLayout(m_list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        m_addRow = new TarnuButton(
            QString(), QStringLiteral("plus"), TarnuButton::Kind::quiet, TarnuButton::Size::compact);
        rows->addWidget(m_addRow, 0, Qt::AlignLeading);
        connect(m_addRow, &QAbstractButton::clicked, this, &AddBlockSheet::addRow);
        column->addWidget(m_list);
        // Every sheet starts with two empty rows.
        for (int i = 0; i < 2; ++i) {
            auto *row = field(rowPlaceholder(i), 1, kRowFocus + i);
            rows->insertWidget(i, row);
            m_rows << row;
        }
    }
    column->addStretch(1);

    m_scroll = new SheetScroll(m_content);
    // The scrolled area reaches out over the dialog's padding by the room it keeps for the rings.
    auto *middle = new QWidget;
    auto *reach = new QVBoxLayout(middle);
    reach->setContentsMargins(-kRingRoom, -kRingRoom, -kRingRoom, -kRingRoom);
    reach->addWidget(m_scroll);

    auto *footer = new QWidget;
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_cancel = new TarnuButton(QString(), TarnuButton::Kind::quiet, TarnuButton::Size::regular);
    m_add = new TarnuButton(QString(),
        m_kind == NewBlockKind::highlight ? TarnuButton::Kind::outcome : TarnuButton::Kind::primary,
        TarnuButton::Size::regular);
    m_add->setObjectName(QStringLiteral("addBlockButton"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_objects.router->setModal(std::nullopt); });
    connect(m_add, &QAbstractButton::clicked, this, &AddBlockSheet::save);

    m_dialog = new Dialog(
        copy[titleKey(m_kind)], symbolName(m_kind), kWidth, middle, footer, this,
        [this] { m_objects.router->setModal(std::nullopt); }, m_objects.prefs);
    holdDialog(m_dialog);
    endOpeningWhenModalMoves(m_objects.router.get(), &Router::modalChanged,
        [this] { return m_objects.router->modal() == m_modal; });
    connect(m_objects.prefs, &Prefs::copyChanged, this, &AddBlockSheet::refreshTexts);
    // The focused field or row is kept in view, whether reached by Tab, a click or the add button.
    m_focusWatch = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { revealFocus(now); });
    refreshTexts();

    // What was typed in this sheet and not made (the sign-in ended, or the block was refused after
    // the sheet had closed) comes back into it; what is typed here waits for the user's return
    // when the sign-in ends. A save on its way at that moment hands in its own copy.
    if (Drafts *drafts = this->drafts()) {
        if (const std::optional<Drafts::Draft> draft = drafts->take(draftKey()))
            fill(*draft);
        connect(drafts, &Drafts::gathering, this, [this] {
            const AddBlockForm::Input in = input();
            if (Drafts *drafts = this->drafts(); drafts && !m_busy)
                drafts->keep(draftKey(), {in.title, {}, in.detail, in.items});
        });
    }
}

Drafts *AddBlockSheet::drafts() const
{
    return m_objects.session->drafts();
}

QString AddBlockSheet::draftKey() const
{
    return Drafts::sheetKey(rawValue(m_kind) + u':' + m_ideaId);
}

void AddBlockSheet::fill(const Drafts::Draft &draft)
{
    titleField()->setText(draft.text);
    if (TarnuField *detail = detailField())
        detail->setText(draft.detail);
    for (qsizetype i = 0; i < draft.items.size(); ++i) {
        if (i >= m_rows.size())
            addRow();
        if (i < m_rows.size())
            m_rows.at(i)->setText(draft.items.at(i));
    }
}

AddBlockSheet::~AddBlockSheet()
{
    disconnect(m_focusWatch);
}

TarnuField *AddBlockSheet::field(const QString &placeholder, int lines, int focusNumber)
{
    auto *f = new TarnuField(placeholder, {.height = kFieldHeight, .lines = lines},
        FocusLink::toValue(m_focus, focusNumber), [this] { save(); });
    connect(f, &TarnuField::textChanged, this, &AddBlockSheet::refresh);
    return f;
}

QString AddBlockSheet::hint(const AddBlockForm::Field &spec) const
{
    return spec.hintKey.isEmpty() ? spec.hint : m_objects.prefs->copy()[spec.hintKey];
}

QString AddBlockSheet::rowPlaceholder(int index) const
{
    const Copy copy = m_objects.prefs->copy();
    return Copy::fill(
        copy[AddBlockForm::form(m_kind).rowHintKey], {{QStringLiteral("n"), copy.number(index + 1)}});
}

QString AddBlockSheet::rowLabel(int index) const
{
    const Copy copy = m_objects.prefs->copy();
    return Copy::fill(
        copy[AddBlockForm::form(m_kind).rowNameKey], {{QStringLiteral("n"), copy.number(index + 1)}});
}

TarnuField *AddBlockSheet::holding(AddBlockForm::Field::Holds holds) const
{
    const QList<AddBlockForm::Field> &fields = AddBlockForm::form(m_kind).fields;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).holds == holds)
            return m_fields.at(i);
    }
    return nullptr;
}

TarnuField *AddBlockSheet::titleField() const
{
    return holding(AddBlockForm::Field::Holds::title);
}

TarnuField *AddBlockSheet::detailField() const
{
    return holding(AddBlockForm::Field::Holds::detail);
}

AddBlockForm::Input AddBlockSheet::input() const
{
    AddBlockForm::Input in;
    in.kind = m_kind;
    in.title = titleField()->text();
    if (TarnuField *detail = detailField())
        in.detail = detail->text();
    for (const TarnuField *row : m_rows)
        in.items << row->text();
    return in;
}

bool AddBlockSheet::valid() const
{
    return AddBlockForm::valid(input());
}

void AddBlockSheet::addRow()
{
    if (!m_list || m_rows.size() >= AddBlockForm::rowLimit(m_kind))
        return;
    const int index = int(m_rows.size());
    auto *row = field(rowPlaceholder(index), 1, kRowFocus + index);
    static_cast<QVBoxLayout *>(m_list->layout())->insertWidget(index, row);
    m_rows << row;
    refreshTexts();
    m_focus->setValue(kRowFocus + index);
}

void AddBlockSheet::save()
{
    if (m_busy || !valid())
        return;
    setBusy(true);
    const AddBlockForm::Input in = input();
    const JSON content = AddBlockForm::content(in);
    Args args {{QStringLiteral("ideaId"), m_ideaId}, {QStringLiteral("type"), rawValue(m_kind)},
        {QStringLiteral("content"), ConvexJSON {content.raw()}}, {QStringLiteral("x"), 0.0},
        {QStringLiteral("y"), 0.0},
        {QStringLiteral("clientKey"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}};
    // The write belongs to no view: it finishes after the sheet has closed, and then still shows
    // its toast on failure or closes the sheet's own opening on success. Without a connection
    // nothing is sent: that is a failure like any other, so the sheet keeps what was typed instead
    // of closing as if the block had been made.
    const QPointer<AddBlockSheet> self(this);
    const QPointer<Router> router(m_objects.router);
    const std::shared_ptr<bool> open = opening();
    // What was typed is kept with the idea until the server answers, wherever the user goes.
    const QPointer<Drafts> drafts = this->drafts();
    const QString key = draftKey();
    const quint64 ticket = drafts ? drafts->sent(key, {in.title, {}, in.detail, in.items}) : 0;
    write(m_objects, {QStringLiteral("blocks:create"), std::move(args)},
        {.required = true,
            .failureKey = QStringLiteral("ui.inserter.addFailed"),
            .done =
                [router, open, drafts, ticket] {
                    if (drafts)
                        drafts->answered(ticket);
                    // Only this opening of the sheet is closed: a palette or sheet opened since
                    // stays, even another add-block sheet of the same kind for the same idea.
                    if (router && *open)
                        router->setModal(std::nullopt);
                },
            .failed =
                [self, drafts, ticket, key] {
                    if (drafts) {
                        drafts->failed(ticket);
                        // The sheet still holds what was typed; the copy waits only for a sheet
                        // opened later (or for the user's return, when they have gone).
                        if (self)
                            drafts->take(key);
                    }
                    if (self)
                        self->failed();
                }});
}

void AddBlockSheet::failed()
{
    // Everything typed stays; the sheet may be sent again.
    setBusy(false);
}

void AddBlockSheet::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AddBlockSheet::refresh()
{
    m_add->setEnabled(!m_busy && valid());
    if (m_addRow)
        m_addRow->setVisible(m_rows.size() < AddBlockForm::rowLimit(m_kind));
}

void AddBlockSheet::refreshTexts()
{
    const Copy copy = m_objects.prefs->copy();
    m_dialog->titleView()->setText(copy[titleKey(m_kind)]);
    m_cancel->setText(copy[u"t.cancel"]);
    m_cancel->setAccessibleName(m_cancel->text());
    m_add->setText(copy[u"mac.add"]);
    m_add->setAccessibleName(m_add->text());
    const AddBlockForm::Form &form = AddBlockForm::form(m_kind);
    if (m_addRow) {
        m_addRow->setText(copy[form.addRowKey]);
        m_addRow->setAccessibleName(m_addRow->text());
    }
    // A field is named by its label, on the editor that takes the keys as well as around it; its
    // placeholder is only the hint that describes it.
    const auto label = [](TarnuField *f, const QString &name, const std::optional<QString> &hint) {
        if (hint)
            f->setPlaceholder(*hint);
        const QString shown = f->placeholder();
        for (QWidget *w : {static_cast<QWidget *>(f), f->editor()}) {
            w->setAccessibleName(name);
            w->setAccessibleDescription(shown);
        }
    };
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const AddBlockForm::Field &spec = form.fields.at(i);
        label(m_fields.at(i), copy[spec.nameKey],
            spec.hintKey.isEmpty() ? std::nullopt : std::optional<QString>(copy[spec.hintKey]));
    }
    for (int i = 0; i < m_rows.size(); ++i)
        label(m_rows.at(i), rowLabel(i), rowPlaceholder(i));
    refresh();
}

void AddBlockSheet::revealFocus(QWidget *now)
{
    if (!now || !m_content->isAncestorOf(now))
        return;
    QWidget *target = now;
    for (QWidget *w = now; w && w != m_content; w = w->parentWidget()) {
        if (qobject_cast<TarnuField *>(w)) {
            target = w;
            break;
        }
    }
    m_scroll->reveal(target);
}

// Add is the sheet's default button: Return anywhere in it sends, when the sheet may be sent.
void AddBlockSheet::acceptByKey()
{
    save();
}

void AddBlockSheet::placeFirstFocus()
{
    m_focus->setValue(0);
}

} // namespace tarnu
