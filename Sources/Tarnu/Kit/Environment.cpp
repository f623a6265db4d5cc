#include "Tarnu/Kit/Environment.h"

#include "Tarnu/Prefs.h"

#include <QWidget>

namespace tarnu::Kit {

const Colors &colors()
{
    return Theme::shared()->colors();
}

bool arabic()
{
    return Prefs::shared()->isArabic();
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
    QObject::connect(Prefs::shared(), &Prefs::localeChanged, w, std::move(relayout));
}

} // namespace tarnu::Kit
