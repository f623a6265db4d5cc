#include "Tarnu/Kit/Environment.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Language.h"

#include <QEvent>
#include <QWidget>

namespace tarnu::Kit {

namespace {

// Watches one widget's own layout direction. The language decides the direction of each window
// (Appearance), but a widget may also be mirrored on its own or reach a window of the other
// direction after it was built; whatever a view places by leading and trailing is placed again.
class DirectionWatcher final : public QObject {
public:
    DirectionWatcher(QWidget *w, std::function<void()> relayout)
        : QObject(w)
        , m_relayout(std::move(relayout))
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
    return Language::shared()->isArabic();
}

void followPalette(QObject *receiver, std::function<void()> run)
{
    QObject::connect(Theme::shared(), &Theme::changed, receiver, std::move(run));
}

void follow(QWidget *w, std::function<void()> relayout)
{
    // Every kit view comes through here, so screens built on the kit reach screen readers too.
    Accessible::install();
    QObject::connect(Theme::shared(), &Theme::changed, w, [w] { w->update(); });
    if (!relayout) {
        relayout = [w] {
            w->updateGeometry();
            w->update();
        };
    }
    // The language switches the Arabic text rules (Language) and, through Appearance, the direction;
    // either may reach the widget first, so both place it again.
    QObject::connect(Language::shared(), &Language::localeChanged, w, relayout);
    new DirectionWatcher(w, std::move(relayout));
}

} // namespace tarnu::Kit
