// The card frame of the modal sheets: a header with an optional symbol, the title and a close
// button, the sheet's content, a rule, and a footer row for the sheet's buttons. Readers find a
// dialog named by its title.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QMargins>
#include <QWidget>

#include <functional>

#include <optional>

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Paint/Shadow.h"

class QPainter;

namespace tarnu {

class IconButton;
class Language;
class Txt;

class Dialog final : public QWidget, public Accessible::Described {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 56;
    static constexpr int kFooterHeight = 58;

    // `title` is already localised; `symbol` names a symbol shown before it; `width` is the card's
    // width in points. The dialog takes `content` and `footer` (either may be null). The close
    // button runs `onClose` (see setOnClose); the close button is named in `language`.
    Dialog(const QString &title, const std::optional<QString> &symbol, qreal width, QWidget *content,
        QWidget *footer, QWidget *parent, std::function<void()> onClose, Language *language);

    // The card's shadows in the current palette: the wide one, then the tight one.
    static Paint::ShadowSpec wideShadow(bool dark);
    static Paint::ShadowSpec tightShadow(bool dark);
    // Paints a raised sheet card: both shadows, the raised fill and a 1-point line inside. The
    // command palette's card is painted the same way with its own shadows.
    static void paintCard(QPainter &p, const QRectF &card, qreal radius, const Paint::ShadowSpec &wide,
        const Paint::ShadowSpec &tight);

    // The room around the card that its shadows take. The widget is the card plus this margin,
    // the same on opposite sides, so a host that centres the widget centres the card.
    static QMargins shadowMargins();
    // The card inside the widget.
    QRect cardRect() const;

    // What the close button does: a sheet clears the router's modal, a dialog in a window of its
    // own closes that window.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    IconButton *closeButton() const { return m_close; }
    Txt *titleView() const { return m_title; }
    QWidget *symbolView() const { return m_symbol; }
    QWidget *header() const { return m_header; }
    QWidget *footerRow() const { return m_footerRow; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    QString fallbackAccessibleName() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    Language *m_language;
    qreal m_width;
    QWidget *m_header;
    QWidget *m_symbol = nullptr;
    Txt *m_title;
    IconButton *m_close;
    std::function<void()> m_onClose;
    QWidget *m_footerRow;
};

} // namespace tarnu
