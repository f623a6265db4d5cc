// The menu card: the rounded, raised card with its rows, its shadows and its appear motion
// (MenuSurface, which only paints and never takes a click), and the invisible widget over the
// card that turns hovering and clicking into highlighting and choosing (MenuMouse).
#pragma once

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Overlay/MenuItem.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QPainter;
#include <vector>

namespace tarnu {

class KeyHint;
class MenuController;

class MenuSurface final : public QWidget, public Accessible::Described {
    Q_OBJECT

public:
    static constexpr double kMinCardWidth = 200;
    static constexpr double kPadding = 5;
    static constexpr double kActionHeight = 28;

    struct Layout {
        QSizeF panel; // whole pixels: the card plus the margin on every side
        QList<QRectF> rows; // each row's frame in panel coordinates
    };

    // The card is as wide as its widest row needs, never narrower than max(minWidth, 200); its
    // height is the sum of its rows plus the padding. `arabic`: headers are not upper-cased and
    // use the Arabic variant of their type.
    Layout layout(const MenuItems &items, double minWidth, bool arabic) const;

    MenuSurface(MenuController *controller, QWidget *window);

    // A still card that shows `items` on its own, fully in, for the gallery and reviews: no
    // controller, no input. Sized to its panel (card plus margin).
    static MenuSurface *specimen(
        const MenuItems &items, std::optional<int> highlighted, double minWidth, QWidget *parent = nullptr);

    // A new menu: transparent, nothing highlighted.
    void reset();
    // Appear progress: 0 hidden, 1 shown.
    double appear() const { return m_appear.value(); }
    double highlightAmount(int row) const;

    // Screen readers see a popup menu whose items are the rows: actions with their shortcut,
    // check mark and enabled state, the highlighted one focused; headers; separators.
    // Named by what it belongs to; it has the readers' focus while open with no row highlighted.
    QAccessible::Role accessibleRole() const override { return QAccessible::PopupMenu; }
    QString fallbackAccessibleName() const override;
    void addAccessibleState(QAccessible::State &state) const override;
    int accessibleItemCount() const override { return int(items().size()); }
    Accessible::Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void syncHighlights();
    void paintRow(QPainter &p, const MenuItem &item, const QRectF &row, double highlight, bool rtl) const;
    double actionWidth(const MenuItem &item) const;
    // What is drawn: the controller's menu, or the specimen's own.
    const MenuItems &items() const;
    std::optional<int> highlighted() const;
    bool upward() const;
    QRectF rowFrame(int row) const;
    // Measures and paints the rows' shortcuts exactly as the kit's key hint does.
    KeyHint *hint(const QString &keys) const;

    QPointer<MenuController> m_controller;
    Tween m_appear;
    std::vector<std::unique_ptr<Tween>> m_highlights;
    KeyHint *m_hint = nullptr;

    struct Specimen {
        MenuItems items;
        std::optional<int> highlighted;
        QList<QRectF> rows;
    };
    std::unique_ptr<Specimen> m_specimen;
};

class MenuMouse final : public QWidget, public Accessible::Described {
    Q_OBJECT

public:
    MenuMouse(MenuController *controller, QWidget *window);

    // Only takes the pointer; readers find the rows on the card.
    QAccessible::Role accessibleRole() const override { return QAccessible::Client; }
    void addAccessibleState(QAccessible::State &state) const override { state.invisible = true; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The choosable row under a point of this widget, if any.
    std::optional<int> rowAt(const QPointF &pos) const;

    QPointer<MenuController> m_controller;
};

} // namespace tarnu
