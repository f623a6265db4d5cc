#include "Tarnu/Kit/Environment.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace tarnu::Kit {

namespace {

// Watches one widget for the language switch, which reaches it as a layout direction change.
class LocaleWatcher final : public QObject {
public:
    LocaleWatcher(QWidget *w, std::function<void()> relayout) : QObject(w), m_relayout(std::move(relayout))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutDirectionChange && watched == parent())
            m_relayout();
        return false;
    }

private:
    std::function<void()> m_relayout;
};

} // namespace

const Colors &colors()
{
    return Theme::shared()->colors();
}

bool arabic()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

void follow(QWidget *w, std::function<void()> relayout)
{
    QObject::connect(Theme::shared(), &Theme::changed, w, [w] { w->update(); });
    if (!relayout) {
        relayout = [w] {
            w->updateGeometry();
            w->update();
        };
    }
    new LocaleWatcher(w, std::move(relayout));
}

} // namespace tarnu::Kit
