#include "Tarnu/Updates/UpdatePromptWindow.h"

#include "Tarnu/Chrome/CardWindow.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Chrome/PromptParts.h"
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

#include <algorithm>

namespace tarnu {

UpdatePromptWindow::UpdatePromptWindow(
    const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done)
    : QWidget(nullptr, CardWindow::flags())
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
    const PromptParts parts = PromptParts::make();
    m_text = parts.text;
    QHBoxLayout *buttons = parts.buttons;
    // No button is the default and none takes the keyboard first: Return, Space and letters typed
    // into this window start nothing until the user reaches a button.
    const auto button = [&](const QString &label, TarnuButton::Kind kind, UpdatePrompt::Choice choice) {
        auto *b = new TarnuButton(label, kind, TarnuButton::Size::regular);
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
            kWidth, parts.content, parts.footer, this, {}, Language::shared());
    m_dialog->setOnClose([this] { answer(UpdatePrompt::Choice::dismiss); });
    Kit::follow(this, [this] {
        CardWindow::fit(this, m_dialog);
        update();
    });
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
    m_done(UpdatePrompt::Choice::dismiss);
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
    CardWindow::fit(this, m_dialog);
}

void UpdatePromptWindow::present(const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done)
{
    auto *window = new UpdatePromptWindow(prompt, std::move(done));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showWhenFree();
}

bool UpdatePromptWindow::sheetOpen(QWidget *front)
{
    if (!front)
        return false;
    const QList<Dialog *> sheets = front->findChildren<Dialog *>();
    return std::any_of(sheets.begin(), sheets.end(), [](Dialog *d) { return d->isVisible(); });
}

std::optional<QRect> UpdatePromptWindow::placeFor(QWidget *front, QSize size, bool asked)
{
    QRect placed(QPoint(), size);
    if (!front) {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (screen)
            placed.moveCenter(screen->availableGeometry().center());
        return placed;
    }
    const QRect over = front->frameGeometry();
    // A message the user asked for takes the keyboard: it comes in the middle, where they look.
    if (asked) {
        placed.moveCenter(over.center());
        return CardWindow::onScreen(placed, front);
    }
    // One that came on its own waits while a sheet is open: the sheet is what the user works in.
    if (sheetOpen(front))
        return std::nullopt;
    // Otherwise it takes a corner of the window that leaves the field being typed in uncovered,
    // the trailing bottom one first, as notices come; beside the window where every corner would
    // cover it.
    QRect typing;
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == front && focus->isVisible())
        typing = QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size());
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const QRect inside = over.adjusted(kInset, kInset, -kInset, -kInset);
    const auto at = [&](bool trailing, bool bottom) {
        QRect r = placed;
        const bool right = trailing != rtl;
        r.moveLeft(right ? inside.right() + 1 - r.width() : inside.left());
        r.moveTop(bottom ? inside.bottom() + 1 - r.height() : inside.top());
        return r;
    };
    QList<QRect> candidates {at(true, true), at(true, false), at(false, true), at(false, false)};
    QRect beside = placed;
    beside.moveTop(over.bottom() + 1 - placed.height());
    beside.moveLeft(over.right() + 1);
    candidates << beside;
    beside.moveLeft(over.left() - placed.width());
    candidates << beside;
    for (const QRect &candidate : candidates) {
        const QRect kept = CardWindow::onScreen(candidate, front);
        if (typing.isEmpty() || !kept.intersects(typing))
            return kept;
    }
    return CardWindow::onScreen(candidates.first(), front);
}

void UpdatePromptWindow::showWhenFree()
{
    QWidget *front = CardWindow::owner();
    const std::optional<QRect> place = placeFor(front, size(), m_prompt.asked);
    if (!place) {
        // Looked at again as the keyboard moves (a sheet closing hands it back to the window), and
        // now and then besides.
        if (!m_waiting) {
            m_waiting = true;
            connect(qApp, &QApplication::focusChanged, this,
                [this] { QTimer::singleShot(0, this, &UpdatePromptWindow::showWhenFree); });
            auto *again = new QTimer(this);
            again->setObjectName(QStringLiteral("waitForSheet"));
            again->setInterval(kRecheck);
            connect(again, &QTimer::timeout, this, &UpdatePromptWindow::showWhenFree);
            again->start();
        }
        return;
    }
    if (m_waiting) {
        m_waiting = false;
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        if (auto *again = findChild<QTimer *>(QStringLiteral("waitForSheet"))) {
            again->stop();
            again->deleteLater();
        }
    }
    if (isVisible())
        return;
    if (!m_prompt.asked) {
        m_giveBack = QApplication::activeWindow();
        // Only the desktop's activation as the window appears is handed back; later the user may
        // turn to the message from the keyboard (the desktop's window switcher) like to any window.
        QTimer::singleShot(kAppearing, this, [this] { m_giveBack = nullptr; });
    }
    // The desktop stacks the message above the window it belongs to, even though it does not take
    // the keyboard.
    if (front) {
        winId();
        if (windowHandle() && front->windowHandle())
            windowHandle()->setTransientParent(front->windowHandle());
    }
    move(place->topLeft());
    show();
    raise();
    if (m_prompt.asked)
        activateWindow();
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
    m_done(choice);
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
    m_done(UpdatePrompt::Choice::dismiss);
    QWidget::closeEvent(e);
}

void UpdatePromptWindow::paintEvent(QPaintEvent *)
{
    // The window is the card: its ground is the card's.
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::raised));
}

} // namespace tarnu
