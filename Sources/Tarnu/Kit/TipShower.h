// The tooltip hook of the kit's controls: a control names its help and shortcut, and whatever
// shows tooltips (the overlays' controller) is told when the pointer comes and goes.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarnu {

// Gives `widget` a tooltip of `text` with an optional `shortcut` (the design's key glyphs),
// replacing an earlier one; an empty text removes it. Hovering shows it after the delay,
// leaving, clicking (the click still acts) or hiding the widget hides it.
void tip(QWidget *widget, const QString &text, const QString &shortcut = {});

// What shows the tooltips. `owner` names one widget's tooltip for the life of that widget.
class TipShower {
public:
    virtual ~TipShower() = default;
    virtual void schedule(
        const QString &text, const QString &shortcut, const QPointer<QWidget> &anchor, quint64 owner)
        = 0;
    virtual void hide(quint64 owner) = 0;
};

// A fresh owner identity for one widget's tooltip.
quint64 newTipOwner();

// Sets where tips go: a function answering the shower, asked at each hover (the overlays set
// theirs as they load). Without one, tips stay unseen.
void setTipShower(TipShower *(*shower)());

} // namespace tarnu
