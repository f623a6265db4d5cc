/*
 * Gives each widget at most one TipWatcher child, which watches the widget's events and passes
 * hover starts and ends to the TipShower that the registered function returns at that moment.
 * tip() looks through the widget's children for an existing watcher to update or delete, and
 * creates one only if none is found. Each watcher holds its own owner number from newTipOwner, so
 * a hide affects only that widget's tooltip. With no function set, or one that answers null,
 * nothing is shown and every event still reaches the widget.
 */
#include "Tarnu/Kit/TipShower.h"

#include <QEvent>

namespace tarnu {

namespace {

// Null until setTipShower is called; it is asked again at each use, so a shower set later is
// picked up.
TipShower *(*g_shower)() = nullptr;

TipShower *shower()
{
    return g_shower ? g_shower() : nullptr;
}

// The hover handling of one widget's tooltip; a child of the widget, so it ends with it.
class TipWatcher final : public QObject {
public:
    TipWatcher(QWidget *widget, QString text, QString shortcut)
        : QObject(widget)
        , m_widget(widget)
        , m_owner(newTipOwner())
        , m_text(std::move(text))
        , m_shortcut(std::move(shortcut))
    {
        widget->installEventFilter(this);
    }

    ~TipWatcher() override
    {
        // A watcher dies with its widget, so a tooltip still scheduled or shown for that widget is
        // hidden here.
        if (TipShower *s = shower())
            s->hide(m_owner);
    }

    void set(QString text, QString shortcut)
    {
        m_text = std::move(text);
        m_shortcut = std::move(shortcut);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget)
            return false;
        switch (event->type()) {
        case QEvent::Enter:
            if (TipShower *s = shower())
                s->schedule(m_text, m_shortcut, m_widget, m_owner);
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Hide:
            // A click hides the tooltip and still does what it does.
            if (TipShower *s = shower())
                s->hide(m_owner);
            break;
        case QEvent::ToolTip:
            return true; // the platform's own tooltip never shows
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    quint64 m_owner;
    QString m_text;
    QString m_shortcut;
};

} // namespace

void tip(QWidget *widget, const QString &text, const QString &shortcut)
{
    if (!widget)
        return;
    TipWatcher *existing = nullptr;
    for (QObject *child : widget->children()) {
        // Stops at the first watcher found; this function never adds a second one to a widget.
        if ((existing = dynamic_cast<TipWatcher *>(child)))
            break;
    }
    if (text.isEmpty()) {
        delete existing;
        return;
    }
    if (existing)
        existing->set(text, shortcut);
    else
        new TipWatcher(widget, text, shortcut);
}

quint64 newTipOwner()
{
    // Pre-increment makes the first owner 1, so 0 never names a tooltip.
    static quint64 next = 0;
    return ++next;
}

void setTipShower(TipShower *(*shower)())
{
    g_shower = shower;
}

} // namespace tarnu
