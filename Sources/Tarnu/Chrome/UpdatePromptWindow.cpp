#include "Tarnu/Chrome/UpdatePromptWindow.h"

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace tarnu {

UpdatePromptWindow::UpdatePromptWindow(
    const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done)
    : QWidget(nullptr, Qt::Dialog)
    , m_prompt(prompt)
    , m_done(std::move(done))
{
    setObjectName(QStringLiteral("updatePrompt"));
    setWindowTitle(QStringLiteral("Tarnu"));
    setWindowModality(Qt::NonModal);
    // The automatic check's message comes while the user may be typing: it shows without taking
    // the keyboard. A message the user asked for takes it, but on the window, not on a button.
    setAttribute(Qt::WA_ShowWithoutActivating, !prompt.asked);
    setFocusPolicy(Qt::ClickFocus);
    // The window takes the application's palette, which the appearance keeps; its direction is
    // the message's language's (tell).
    m_text = new Txt(QString(), TypeScale::body, std::nullopt, &ColorScheme::ink2);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_text);

    auto *footer = new QWidget;
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    // No button is the default and none takes the keyboard first: Return, Space and letters typed
    // into this window start nothing until the user reaches a button.
    const auto button = [&](const QString &label, TarnuButton::Kind kind, UpdatePrompt::Choice choice) {
        auto *b = new TarnuButton(label, kind, false);
        connect(b, &QAbstractButton::clicked, this, [this, choice] { answer(choice); });
        buttons->addWidget(b);
        return b;
    };
    if (!prompt.releaseNotesLabel.isEmpty())
        m_notes
            = button(prompt.releaseNotesLabel, TarnuButton::Kind::quiet, UpdatePrompt::Choice::releaseNotes);
    m_dismiss = button(prompt.dismissLabel, TarnuButton::Kind::quiet, UpdatePrompt::Choice::dismiss);
    if (!prompt.downloadLabel.isEmpty())
        m_download = button(prompt.downloadLabel, TarnuButton::Kind::primary, UpdatePrompt::Choice::download);

    m_dialog
        = new Dialog(prompt.title, prompt.warning ? QStringLiteral("flag") : QStringLiteral("arrow.down"),
            kWidth, content, footer, this, {}, Language::shared());
    m_dialog->setOnClose([this] { answer(UpdatePrompt::Choice::dismiss); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(m_dialog);
    Kit::follow(this);
    tell(prompt);
    // A reader who switches the language while the message is open reads it in the new one.
    connect(Language::shared(), &Language::localeChanged, this, [this] {
        if (m_prompt.inLanguage)
            tell(m_prompt.inLanguage(Language::shared()->locale()));
    });
    // Whenever the window gets the keyboard, it starts on the window itself: left to Qt, the first
    // button would take it, and a Space typed on would press it.
    setFocus(Qt::OtherFocusReason);
}

UpdatePromptWindow::~UpdatePromptWindow()
{
    // A window that goes unanswered (the application quitting) dismisses.
    reply(UpdatePrompt::Choice::dismiss);
}

void UpdatePromptWindow::tell(const UpdatePrompt &prompt)
{
    const auto inLanguage = m_prompt.inLanguage;
    m_prompt = prompt;
    if (!m_prompt.inLanguage)
        m_prompt.inLanguage = inLanguage;
    // The message is laid out in the direction of the language it is written in.
    setLayoutDirection(prompt.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_dialog->titleView()->setText(prompt.title);
    m_text->setText(prompt.text);
    const std::pair<TarnuButton *, QString> labels[] = {{m_notes, prompt.releaseNotesLabel},
        {m_dismiss, prompt.dismissLabel}, {m_download, prompt.downloadLabel}};
    for (const auto &[b, label] : labels) {
        if (!b)
            continue;
        b->setText(label);
        b->setAccessibleName(Accessible::spoken(label));
    }
    // Readers get the sentences without the isolates that set the versions apart on screen.
    setAccessibleName(Accessible::spoken(prompt.title));
    setAccessibleDescription(Accessible::spoken(prompt.text));
    adjustSize();
}

void UpdatePromptWindow::reply(UpdatePrompt::Choice choice)
{
    // Once: the first answer wins, and the window closing after it adds none.
    if (!m_done)
        return;
    auto done = std::move(m_done);
    m_done = nullptr;
    done(choice);
}

void UpdatePromptWindow::present(const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done)
{
    auto *window = new UpdatePromptWindow(prompt, std::move(done));
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!prompt.asked) {
        window->m_giveBack = QApplication::activeWindow();
        // Only the desktop's activation as the window appears is handed back; later the user may
        // turn to the message from the keyboard (the desktop's window switcher) like to any window.
        QTimer::singleShot(kAppearing, window, [window] { window->m_giveBack = nullptr; });
    }
    window->adjustSize();
    // Over the window in front, or in the middle of the screen. The desktop stacks the message
    // above the window it belongs to, even though it does not take the keyboard.
    QWidget *front = owner();
    if (front) {
        window->winId();
        if (window->windowHandle() && front->windowHandle())
            window->windowHandle()->setTransientParent(front->windowHandle());
    }
    const QRect over = front ? front->frameGeometry()
                             : (window->screen() ? window->screen()->availableGeometry() : QRect());
    if (over.isValid())
        window->move(over.center() - window->rect().center());
    window->show();
    window->raise();
    if (prompt.asked)
        window->activateWindow();
}

QWidget *UpdatePromptWindow::owner()
{
    const auto fits = [](QWidget *w) {
        return w && w->isVisible() && !w->isMinimized() && !qobject_cast<UpdatePromptWindow *>(w)
            && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip);
    };
    if (QWidget *active = QApplication::activeWindow(); fits(active))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"main" && fits(w))
            return w;
    }
    return nullptr;
}

bool UpdatePromptWindow::event(QEvent *e)
{
    // Some desktops activate every new window, whatever it asks: a message that came on its own
    // hands the keyboard straight back to the window the user was typing in.
    if (e->type() == QEvent::WindowActivate && m_giveBack) {
        QPointer<QWidget> back = m_giveBack;
        m_giveBack = nullptr;
        if (back->isVisible())
            back->activateWindow();
    }
    return QWidget::event(e);
}

void UpdatePromptWindow::mousePressEvent(QMouseEvent *e)
{
    // A click is the user turning to the message: it takes the keyboard like any window.
    m_giveBack = nullptr;
    if (!isActiveWindow())
        activateWindow();
    QWidget::mousePressEvent(e);
}

void UpdatePromptWindow::answer(UpdatePrompt::Choice choice)
{
    reply(choice);
    close();
}

void UpdatePromptWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        answer(UpdatePrompt::Choice::dismiss);
        return;
    }
    // Everything else, Return, Space and letters included, does nothing here.
    e->accept();
}

void UpdatePromptWindow::closeEvent(QCloseEvent *e)
{
    reply(UpdatePrompt::Choice::dismiss);
    QWidget::closeEvent(e);
}

void UpdatePromptWindow::paintEvent(QPaintEvent *)
{
    // The window's ground is the canvas; the dialog's card lies on it with its shadows.
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
