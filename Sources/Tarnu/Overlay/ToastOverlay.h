// Draws the current toast: a capsule at the bottom centre of the area this overlay covers, that
// slides and fades in and out. The main window lays it over its content. The overlay itself never
// takes a click; only the capsule does (through a sibling hit area), so the rest of the window
// stays usable while a toast shows.
#pragma once

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Overlay/Toasts.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

namespace tarnu {

class ToastHitArea;

class ToastOverlay final : public QWidget, public Accessible::Described {
    Q_OBJECT

public:
    static constexpr double kHeight = 40;
    static constexpr double kInset = 18; // left and right
    static constexpr double kGap = 14; // between the message and the action
    static constexpr double kBottomSpace = 22;
    static constexpr double kSideRoom = 16; // least room beside a toast as wide as the window

    // Shows the toasts of `toasts`; a click on the action runs theirs.
    ToastOverlay(QWidget *parent, Toasts *toasts);
    ~ToastOverlay() override;

    Toasts *toasts() const { return m_toasts; }

    // The width of a toast's capsule: its natural width, or, in an overlay too narrow for that,
    // what the overlay leaves (the message is then cut short; the action always shows whole).
    static double capsuleWidth(const Toasts::Item &item);
    double capsuleWidth(const Toasts::Item &item, double available) const;
    // Where the current toast's capsule rests, in this widget's coordinates; empty without one.
    QRectF capsuleRect() const;
    // Where the action's title lies inside the current capsule; empty without an action.
    QRectF actionRect() const;
    // The widget that takes the capsule's clicks (a sibling under this overlay).
    QWidget *hitArea() const;
    // Draws `item` at rest and nothing else, no longer following the toasts (the gallery's still
    // toast). Its capsule takes no clicks.
    void showSpecimen(const Toasts::Item &item);
    // Toasts being drawn, arriving or leaving.
    int drawnCount() const { return int(m_entries.size()); }

    // Screen readers see the shown toast as an alert named by its message, with its action as a
    // button; a new toast is announced. Without a toast the overlay is not there for them.
    QAccessible::Role accessibleRole() const override;
    void addAccessibleState(QAccessible::State &state) const override;
    QString fallbackAccessibleName() const override;
    int accessibleItemCount() const override;
    Accessible::Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Entry;
    void sync();
    void placeHitArea();
    QRectF restingRect(const Toasts::Item &item) const;
    QRectF drawnRect(const Entry &entry) const;
    // The toast shown now: the current one, or the specimen.
    std::optional<Toasts::Item> shownItem() const;

    QPointer<Toasts> m_toasts;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QPointer<ToastHitArea> m_hit;
};

} // namespace tarnu
