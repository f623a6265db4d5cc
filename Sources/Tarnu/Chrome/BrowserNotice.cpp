/*
 * Keeps at most one notice window, held by a guarded pointer that turns null when the window
 * deletes itself on close, and reuses it for each address that fails to open. present() builds the
 * notice on first need, sets the address and refits the window to its dialog. It places the window
 * over the owner only when the window is not already showing, then puts the keyboard on the copy
 * button. Texts and the layout direction come from Language and are set again on each copy or
 * locale change, with a refit each time, since new text can change the card's height.
 */
#include "Tarnu/Chrome/BrowserNotice.h"

#include "Tarnu/Chrome/CardWindow.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/AddressToCopy.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// WA_DeleteOnClose destroys the notice on every close, which nulls this pointer, so the next
// present() builds a new one.
QPointer<BrowserNotice> &current()
{
    static QPointer<BrowserNotice> notice;
    return notice;
}

} // namespace

BrowserNotice::BrowserNotice()
    : QWidget(nullptr, CardWindow::flags())
{
    setObjectName(QStringLiteral("browserNotice"));
    setWindowTitle(QStringLiteral("Tarnu"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_text = new Txt(QString(), Style::secondaryBody);
    m_address = new AddressToCopy;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_text);
    column->addWidget(m_address);

    auto *footer = new QWidget;
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_close = new TarnuButton(QString(), TarnuButton::Kind::quiet, TarnuButton::Size::regular);
    m_close->setObjectName(QStringLiteral("close"));
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);
    buttons->addWidget(m_close);

    // The dialog is a child outside any layout, as CardWindow::fit requires; fit sizes it and
    // moves it so that its shadow margins fall outside the window.
    m_dialog = new Dialog(
        QString(), QStringLiteral("globe"), kWidth, content, footer, this, {}, Language::shared());
    // The header's close and the footer's Close both close the window, and closing deletes it.
    m_dialog->setOnClose([this] { close(); });
    Kit::follow(this, [this] {
        CardWindow::fit(this, m_dialog);
        update();
    });
    connect(Language::shared(), &Language::copyChanged, this, &BrowserNotice::retranslate);
    connect(Language::shared(), &Language::localeChanged, this, &BrowserNotice::retranslate);
    retranslate();
}

void BrowserNotice::retranslate()
{
    Language *language = Language::shared();
    const Copy &copy = language->copy();
    // Only the "ar" locale lays out right to left.
    setLayoutDirection(language->locale() == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    m_dialog->titleView()->setText(copy[u"mac.noBrowserTitle"]);
    m_text->setText(copy[u"mac.noBrowserText"]);
    m_address->setLabels(copy[u"mac.copyAddress"], copy[u"mac.addressCopied"]);
    m_close->setText(copy[u"mac.close"]);
    setAccessibleName(copy[u"mac.noBrowserTitle"]);
    setAccessibleDescription(copy[u"mac.noBrowserText"]);
    CardWindow::fit(this, m_dialog);
}

QUrl BrowserNotice::address() const
{
    return m_address->address();
}

BrowserNotice *BrowserNotice::shown()
{
    // A notice that exists but is hidden counts as none.
    BrowserNotice *notice = current();
    return notice && notice->isVisible() ? notice : nullptr;
}

BrowserNotice *BrowserNotice::present(const QUrl &address)
{
    BrowserNotice *notice = current();
    if (!notice) {
        notice = new BrowserNotice;
        current() = notice;
    }
    notice->m_address->setAddress(address);
    CardWindow::fit(notice, notice->m_dialog);
    // Placed only when it first shows, so a visible notice the user has moved stays put when a new
    // address replaces the old one.
    if (!notice->isVisible())
        CardWindow::placeOver(notice, CardWindow::owner());
    notice->show();
    notice->raise();
    notice->activateWindow();
    // The keyboard starts on the copy button: Space copies, Tab reaches the address and Close.
    notice->m_address->copyButton()->setFocus(Qt::OtherFocusReason);
    return notice;
}

void BrowserNotice::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void BrowserNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The window is exactly the card, masked to its corners, so filling it with the raised colour
    // paints the card; the dialog's shadows lie outside the window.
    p.fillRect(rect(), Kit::color(&ColorScheme::raised));
}

} // namespace tarnu
