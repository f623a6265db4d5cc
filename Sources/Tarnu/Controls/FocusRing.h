// A focus ring drawn just outside a widget, 3 points larger on every side, that never takes the
// pointer. It lies over the nearest container that has room for it, so a field laid flush against
// its container's edges still shows the whole ring; it stops at a window or a scrolled viewport.
// Only a ring that shows follows its target's ancestors.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarnu {

class FocusRing final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOutset = 3;
    static constexpr qreal kWidth = 3;

    // `radius` and `opacity`: the ring's corner radius and the focus colour's opacity when fully
    // shown (a field's ring unless given). Fully shown, a ring must stand out from what surrounds
    // it: only the full focus colour does.
    explicit FocusRing(QWidget *target, qreal radius = Tokens::Radius::lg, qreal opacity = 1);

    // 0 hidden … 1 fully shown (the stroke's opacity scales with it).
    void setAmount(qreal amount);
    qreal amount() const { return m_amount; }

    // The ring's rectangle around the target, in the target's own coordinates.
    QRect ringRect() const;

    // Follows the target's place, parents and visibility.
    void sync();
    // How many widgets the ring watches now (the target alone while hidden).
    int watchedCount() const { return int(m_watched.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *hostFor(QWidget *target) const;
    void watch(const QList<QPointer<QWidget>> &chain);

    QPointer<QWidget> m_target;
    // While shown, the target and its ancestors below the host: any of them moving moves the
    // ring. While hidden, the target alone.
    QList<QPointer<QWidget>> m_watched;
    qreal m_amount = 0;
    qreal m_radius;
    qreal m_opacity;
};

} // namespace tarnu
