/*
 * Builds a fixed-size row of at most kMaxShown Avatar children from people records and sets them
 * overlapping. setPeople rebuilds the avatars, fixes the widget's size from sizeHint, then calls
 * place() to set each avatar's x; resizes and layout-direction changes run place() again.
 */
#include "Tarnu/Kit/AvatarStack.h"

#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Paint/Direction.h"

#include <QEvent>

#include <cmath>

namespace tarnu {

// The diameter is clamped at zero, so a negative size gives a stack zero wide and zero high.
AvatarStack::AvatarStack(const QList<JSON> &people, Avatar::Size size, QWidget *parent)
    : QWidget(parent)
    , m_size(std::max<qreal>(0, size.diameter))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPeople(people);
}

// Each avatar after the first adds its diameter less the overlap: three of diameter 32 take 32 + 2
// × 32 × 0.7 = 76.8, which sizeHint rounds up to 77.
qreal AvatarStack::stackWidth(int count, qreal size)
{
    if (count <= 0)
        return 0;
    return size + (count - 1) * size * (1 - kOverlap);
}

void AvatarStack::setPeople(const QList<JSON> &people)
{
    // The same people keep their avatars (a live update of a card rarely changes them).
    if (m_peopleSet && people == m_people)
        return;
    m_people = people;
    m_peopleSet = true;
    qDeleteAll(m_avatars);
    m_avatars.clear();
    // People past kMaxShown stay in m_people but get no avatar.
    const int shown = int(std::min<qsizetype>(people.size(), kMaxShown));
    for (int i = 0; i < shown; ++i) {
        const JSON &person = people.at(i);
        // Anything but an object with string members shows the avatar of an empty name.
        const QString name = person.isObject() ? person["name"].toString() : QString();
        std::optional<QString> url;
        if (person["imageUrl"].isString())
            url = person["imageUrl"].toString();
        auto *a = new Avatar(name, url, {.diameter = m_size}, this);
        a->show();
        a->raise(); // later avatars lie over earlier ones
        m_avatars.append(a);
    }
    setFixedSize(sizeHint());
    place();
}

QSize AvatarStack::sizeHint() const
{
    return {int(std::ceil(stackWidth(int(m_avatars.size()), m_size))), int(std::ceil(m_size))};
}

void AvatarStack::resizeEvent(QResizeEvent *)
{
    place();
}

void AvatarStack::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(e);
}

void AvatarStack::place()
{
    // At diameter 32 the step is 22.4, so the second avatar starts at 22.4 and is moved to x 22
    // after rounding.
    const qreal step = m_size * (1 - kOverlap);
    for (int i = 0; i < m_avatars.size(); ++i) {
        Avatar *a = m_avatars.at(i);
        const QRectF r
            = Paint::mirrored(QRectF(i * step, 0, a->width(), a->height()), width(), isRightToLeft());
        a->move(int(std::round(r.x())), 0);
    }
}

} // namespace tarnu
