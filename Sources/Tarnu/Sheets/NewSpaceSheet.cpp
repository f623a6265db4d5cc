#include "Tarnu/Sheets/NewSpaceSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/Async.h"

namespace tarnu {

namespace {

constexpr int kWidth = 500;
constexpr int kListHeight = 250;

// Creates the space and opens it. The task belongs to no view: it finishes after the sheet has
// closed, and still opens the new space.
// What was typed is kept until the server answers: a failure after the sheet has gone (the user
// signed out meanwhile) says so in a toast and puts the typed topic back for the next sheet.
QCoro::Task<> createSpace(Backend *backend, QPointer<NewSpaceSheet> sheet, QPointer<Router> router,
    std::shared_ptr<bool> open, Args args, std::function<void(NewSpaceSheet *)> onFailure,
    QPointer<Drafts> drafts, quint64 ticket, std::function<void()> failedWithoutSheet)
{
    std::optional<QString> id;
    // Without a backend nothing is sent: a failure like any other.
    if (backend) {
        try {
            QCoro::Task<QString> pending
                = backend->call<QString>(QStringLiteral("hub:createSpace"), std::move(args));
            id = co_await pending;
        } catch (...) {
        }
    }
    if (!id) {
        if (drafts) {
            drafts->failed(ticket);
            // The sheet still holds what was typed.
            if (sheet)
                drafts->take(NewSpaceSheet::draftKey());
        }
        if (sheet)
            onFailure(sheet);
        else
            failedWithoutSheet();
        co_return;
    }
    if (drafts)
        drafts->answered(ticket);
    if (!router)
        co_return;
    // Only this sheet's own opening is closed: a sheet opened since stays.
    if (*open)
        router->setModal(std::nullopt);
    router->setFocusIdea(std::nullopt);
    router->go(Destination::space(*id));
}

} // namespace

// ---- TemplateRow ---------------------------------------------------------------------------------

TemplateRow::TemplateRow(const QString &name, const QString &detail, QWidget *parent)
    : QAbstractButton(parent)
    , m_dot(0)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // The templates are one choice: readers hear each as one of a set of radio buttons.
    Accessible::setRole(this, QAccessible::RadioButton);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Kit::follow(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // The radio mark is painted; a spacer takes no layout spacing of its own, so add it here.
    row->addSpacing(15 + 10);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_name = new Txt(QString(), Style::label);
    m_detail = new Txt(QString(), Style::mutedCaption);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(m_name);
    lines->addWidget(m_detail);
    row->addLayout(lines, 1);

    m_hoverFade.setOnStep([this] { update(); });
    m_dot.setOnStep([this] { update(); });
    // A click chooses; the sheet decides what is chosen, so the check mark follows `chosen` only.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != m_chosen) {
            const QSignalBlocker quiet(this);
            setChecked(m_chosen);
        }
    });
    setTexts(name, detail);
    setChosen(false);
}

void TemplateRow::keyPressEvent(QKeyEvent *e)
{
    // A radio group: the arrows choose, where a plain button's arrows only move the keyboard.
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const bool rtl = isRightToLeft();
        switch (e->key()) {
        case Qt::Key_Up:
            Q_EMIT stepped(-1);
            return;
        case Qt::Key_Down:
            Q_EMIT stepped(1);
            return;
        case Qt::Key_Left:
            Q_EMIT stepped(rtl ? 1 : -1);
            return;
        case Qt::Key_Right:
            Q_EMIT stepped(rtl ? -1 : 1);
            return;
        default:
            break;
        }
    }
    QAbstractButton::keyPressEvent(e);
}

void TemplateRow::setTexts(const QString &name, const QString &detail)
{
    m_name->setText(name);
    m_detail->setText(detail);
    setAccessibleName(name);
    setAccessibleDescription(detail);
}

void TemplateRow::setChosen(bool chosen)
{
    {
        const QSignalBlocker quiet(this);
        setChecked(chosen);
    }
    m_name->setTextStyle(chosen ? Style::accentLabel : Style::label);
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    m_dot.animate(chosen ? 1 : 0);
    update();
}

void TemplateRow::paintEvent(QPaintEvent *)
{
    //  ╭────────────────────────────────────────╮  radius 9: selection when chosen, else hover
    //  │ (•)  Name            interactiveAccent │  15-pt ring 2 down, 1.5 line: interactiveAccent / lineMid
    //  │      description              inkMuted │  dot inset 3.5, scaling in and out
    //  ╰────────────────────────────────────────╯
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors &c = Kit::colors();
    const QRectF r = rect();
    if (m_chosen) {
        Paint::fillContinuous(p, r, 9, c.selection());
    } else if (m_hoverFade.value() > 0) {
        p.setOpacity(m_hoverFade.value());
        Paint::fillContinuous(p, r, 9, c.hover());
        p.setOpacity(1);
    }
    const QRectF mark = Paint::mirrored(QRectF(10, 12, 15, 15), width(), isRightToLeft());
    Paint::strokeCircleInside(
        p, mark, 1.5, c.block(m_chosen ? &ColorScheme::interactiveAccent : &ColorScheme::lineMid));
    const qreal dot = std::clamp(m_dot.value(), 0.0, 1.2);
    if (dot > 0.001) {
        const QRectF inner = mark.adjusted(3.5, 3.5, -3.5, -3.5);
        const qreal w = inner.width() * dot;
        p.setOpacity(std::clamp(m_dot.value(), 0.0, 1.0));
        p.setPen(Qt::NoPen);
        p.setBrush(c.block(&ColorScheme::interactiveAccent));
        p.drawEllipse(QRectF(inner.center().x() - w / 2, inner.center().y() - w / 2, w, w));
        p.setOpacity(1);
    }
    if (hasFocus() && !m_hover)
        Paint::strokeInside(p, r, 9, 2, c.focus());
}

void TemplateRow::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    m_hover = true;
    m_hoverFade.animate(1, Tokens::Duration::instant, Ease::Out);
}

void TemplateRow::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    m_hover = false;
    m_hoverFade.animate(0, Tokens::Duration::instant, Ease::Out);
}

// ---- NewSpaceSheet -------------------------------------------------------------------------------

QList<NewSpaceSheet::Template> NewSpaceSheet::templates(const Copy &copy)
{
    QList<Template> list;
    for (const QJsonObject &record : copy.records(u"templates")) {
        const QJsonValue id = record.value(QStringLiteral("id"));
        list << Template {id.isString() ? id.toString() : QStringLiteral("blank"),
            record.value(QStringLiteral("name")).toString(),
            record.value(QStringLiteral("description")).toString()};
    }
    return list;
}

Args NewSpaceSheet::createArgs(const QString &topic, const QString &templateId, const QString &locale)
{
    Args args {{QStringLiteral("templateId"), templateId},
        {QStringLiteral("locale"), locale == u"ar" ? QStringLiteral("ar") : QStringLiteral("en")}};
    const QString trimmed = topic.trimmed();
    if (!trimmed.isEmpty())
        args.insert(QStringLiteral("topic"), trimmed);
    return args;
}

NewSpaceSheet::NewSpaceSheet(const Objects &objects, QWidget *parent)
    : SheetBase(parent)
    , m_objects(objects)
{
    m_focused = new FocusFlag(this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *topicSection = new QVBoxLayout;
    topicSection->setSpacing(6);
    m_topicLabel = new Overline;
    topicSection->addWidget(m_topicLabel);
    m_field = new TarnuField(m_objects.prefs->copy()[u"t.spaceTemplates.topicPlaceholder"],
        {.style = Style::fieldTopic, .height = 40}, FocusLink::toBool(m_focused), [this] { create(); });
    topicSection->addWidget(m_field);
    column->addLayout(topicSection);

    auto *listSection = new QVBoxLayout;
    listSection->setSpacing(6);
    m_listLabel = new Overline;
    listSection->addWidget(m_listLabel);
    auto *scroll = new QScrollArea;
    scroll->setFixedHeight(kListHeight);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // No stop of its own: the list's one stop is its chosen template.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget;
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addStretch(1);
    scroll->setWidget(m_list);
    // The list shows the card through it (the scroll area would fill it with the window colour).
    m_list->setAutoFillBackground(false);
    listSection->addWidget(scroll);
    column->addLayout(listSection);

    m_errorLabel = new Txt(QString(), Style::errorCaption);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    auto *footer = new QWidget;
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_cancel = new TarnuButton(QString(), TarnuButton::Kind::quiet, TarnuButton::Size::regular);
    m_create = new TarnuButton(QString(), TarnuButton::Kind::primary, TarnuButton::Size::regular);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_objects.router->setModal(std::nullopt); });
    connect(m_create, &QAbstractButton::clicked, this, &NewSpaceSheet::create);

    m_dialog = new Dialog(
        m_objects.prefs->copy()[u"t.spaceTemplates.pickerTitle"], std::nullopt, kWidth, content, footer, this,
        [this] { m_objects.router->setModal(std::nullopt); }, m_objects.prefs);
    holdDialog(m_dialog);
    endOpeningWhenModalMoves(m_objects.router.get(), &Router::modalChanged, [this] {
        const std::optional<Modal> &modal = m_objects.router->modal();
        return modal && modal->kind() == Modal::Kind::newSpace;
    });
    connect(m_objects.prefs, &Prefs::copyChanged, this, &NewSpaceSheet::refreshTexts);
    refreshTexts();

    // A topic typed and not made into a space (the sign-in ended, or the space was refused after
    // the sheet had closed) comes back here; what is typed here waits for the user's return when
    // the sign-in ends. A create on its way at that moment hands in its own copy.
    if (Drafts *drafts = this->drafts()) {
        if (const std::optional<Drafts::Draft> draft = drafts->take(draftKey())) {
            m_field->setText(draft->text);
            if (!draft->kind.isEmpty())
                choose(draft->kind);
        }
        connect(drafts, &Drafts::gathering, this, [this] {
            if (Drafts *drafts = this->drafts(); drafts && !m_busy && !topic().isEmpty())
                drafts->keep(draftKey(), {topic(), m_template});
        });
    }
}

Drafts *NewSpaceSheet::drafts() const
{
    return m_objects.session->drafts();
}

QString NewSpaceSheet::draftKey()
{
    return Drafts::sheetKey(QStringLiteral("newSpace"));
}

NewSpaceSheet::~NewSpaceSheet() = default;

QString NewSpaceSheet::topic() const
{
    return m_field->text();
}

void NewSpaceSheet::refreshTexts()
{
    const Copy &copy = m_objects.prefs->copy();
    m_dialog->titleView()->setText(copy[u"t.spaceTemplates.pickerTitle"]);
    m_topicLabel->setText(copy[u"t.spaceTemplates.topicLabel"]);
    m_listLabel->setText(copy[u"t.spaceTemplates.listLabel"]);
    m_cancel->setText(copy[u"t.cancel"]);
    m_cancel->setAccessibleName(m_cancel->text());
    m_field->setPlaceholder(copy[u"t.spaceTemplates.topicPlaceholder"]);
    m_field->setAccessibleName(copy[u"t.spaceTemplates.topicLabel"]);
    // The editor is what takes the keyboard, and what readers name.
    m_field->editor()->setAccessibleName(copy[u"t.spaceTemplates.topicLabel"]);
    if (m_error)
        setError(copy[u"t.spaceTemplates.createFailed"]);
    setBusy(m_busy);
    refreshTemplates();
}

void NewSpaceSheet::refreshTemplates()
{
    const QList<Template> list = templates(m_objects.prefs->copy());
    auto *rows = static_cast<QVBoxLayout *>(m_list->layout());
    // Rows stay by position: the two languages list the same templates in the same order.
    while (m_rows.size() > list.size())
        delete m_rows.takeLast();
    for (int i = 0; i < list.size(); ++i) {
        const Template &t = list.at(i);
        if (i < m_rows.size()) {
            m_rows.at(i)->setTexts(t.name, t.description);
            continue;
        }
        auto *row = new TemplateRow(t.name, t.description, m_list);
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            if (i < m_templates.size())
                choose(m_templates.at(i).id);
        });
        connect(row, &TemplateRow::stepped, this, &NewSpaceSheet::step);
        rows->insertWidget(i, row);
        m_rows << row;
    }
    m_templates = list;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setChosen(m_templates.at(i).id == m_template);
    roveRows();
}

void NewSpaceSheet::choose(const QString &templateId)
{
    m_template = templateId;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setChosen(m_templates.at(i).id == m_template);
    roveRows();
}

void NewSpaceSheet::roveRows()
{
    if (m_rows.isEmpty())
        return;
    TemplateRow *current = m_rows.first();
    for (TemplateRow *row : std::as_const(m_rows)) {
        if (row->chosen()) {
            current = row;
            break;
        }
    }
    // A click still gives any row the keyboard; Tab reaches the chosen one only.
    TabStops::rove(
        QList<QWidget *>(m_rows.cbegin(), m_rows.cend()), current, Qt::StrongFocus, Qt::ClickFocus);
}

void NewSpaceSheet::step(int step)
{
    const int count = int(std::min(m_rows.size(), m_templates.size()));
    if (count == 0)
        return;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (m_templates.at(i).id == m_template) {
            at = i;
            break;
        }
    }
    const int to = ((at + step) % count + count) % count;
    TemplateRow *row = m_rows.at(to);
    choose(m_templates.at(to).id);
    // The keyboard came by keys: its ring goes with it, and the row it reaches shows.
    TabStops::give(row, true);
    if (auto *area = qobject_cast<QScrollArea *>(m_list->parentWidget()->parentWidget()))
        area->ensureWidgetVisible(row, 0, 0);
}

void NewSpaceSheet::create()
{
    if (m_busy)
        return;
    setBusy(true);
    setError(std::nullopt);
    Args args = createArgs(m_field->text(), m_template, m_objects.prefs->locale());
    const QPointer<Drafts> drafts = this->drafts();
    const quint64 ticket = drafts ? drafts->sent(draftKey(), {m_field->text(), m_template}) : 0;
    const Objects objects = m_objects;
    fireAndForget(createSpace(
        m_objects.backend, QPointer<NewSpaceSheet>(this), QPointer<Router>(m_objects.router), opening(),
        std::move(args), [](NewSpaceSheet *sheet) { sheet->failed(); }, drafts, ticket,
        [toasts = QPointer<Toasts>(objects.toasts), prefs = QPointer<Prefs>(objects.prefs)] {
            if (toasts && prefs)
                toasts->show(prefs->copy()[u"t.spaceTemplates.createFailed"]);
        }));
}

void NewSpaceSheet::failed()
{
    setBusy(false);
    setError(m_objects.prefs->copy()[u"t.spaceTemplates.createFailed"]);
}

void NewSpaceSheet::setBusy(bool busy)
{
    m_busy = busy;
    const Copy &copy = m_objects.prefs->copy();
    m_create->setText(busy ? copy[u"t.spaceTemplates.creating"] : copy[u"t.spaceTemplates.create"]);
    m_create->setAccessibleName(m_create->text());
    m_create->setEnabled(!busy);
}

void NewSpaceSheet::setError(const std::optional<QString> &error)
{
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
    m_errorLabel->setAccessibleName(error.value_or(QString()));
}

// Create is the sheet's default button.
void NewSpaceSheet::acceptByKey()
{
    create();
}

void NewSpaceSheet::placeFirstFocus()
{
    m_focused->setValue(true);
}

} // namespace tarnu
