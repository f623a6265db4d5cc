// The client's own tooltips: a small dark label with an optional shortcut, shown under the
// hovered control after a short delay, painted in the control's window.
#pragma once

#include "TarnuCore/Tokens.h"

#include "Tarnu/Kit/TipShower.h"
#include "Tarnu/Motion/Tween.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tarnu {

class KeyHint;

// The label: `text` in Zain-Bold 13 on the `tooltip` colour, then the key hint, 24 high.
class TooltipView final : public QWidget {
    Q_OBJECT

public:
    explicit TooltipView(QWidget *window);

    void setContent(const QString &text, const QString &shortcut);
    const QString &text() const { return m_text; }
    const QString &shortcut() const { return m_shortcut; }
    // One line as long as its text, never wrapped or cut.
    QSize sizeFor(const QString &text, const QString &shortcut) const;

    void fadeIn();
    // Fully in at once (the gallery's still tooltips).
    void settle()
    {
        m_alpha.jump(1);
        update();
    }
    double opacity() const { return m_alpha.value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_shortcut;
    Tween m_alpha;
    KeyHint *m_hint = nullptr; // measures and paints the shortcut as the kit's key hint does
};

class TooltipController final : public QObject, public TipShower {
    Q_OBJECT

public:
    static constexpr double kDelay = 0.65;
    static constexpr double kQuickDelay = 0.05; // moving on from a tooltip just hidden
    static constexpr double kQuickWindow = 0.6;
    static constexpr double kFadeSeconds = Tokens::Duration::fast;

    static TooltipController *shared();

    // A fresh owner identity for one widget's tooltip.
    static quint64 newOwner() { return newTipOwner(); }

    // Shows the tooltip against `anchor` after the delay, for `owner`; a newer schedule
    // replaces an older one, and a tooltip on screen is replaced in place when its delay ends.
    void schedule(const QString &text, const QString &shortcut, const QPointer<QWidget> &anchor,
        quint64 owner) override;
    // Hides the tooltip, shown or pending, when `owner` is the one that last asked for it.
    void hide(quint64 owner) override;
    // Hides whatever shows or waits: a menu is opening.
    void dismiss();

    bool isShowing() const;
    bool isPending() const;
    TooltipView *view() const { return m_view; }
    std::optional<quint64> owner() const { return m_owner; }

private:
    explicit TooltipController(QObject *parent = nullptr);
    void show(const QString &text, const QString &shortcut, const QPointer<QWidget> &anchor);
    void hideView();

    QPointer<TooltipView> m_view;
    quint64 m_pending = 0;
    std::optional<quint64> m_owner;
    double m_lastHidden = -1e9;
};

} // namespace tarnu
