// Up to four avatars overlapping in a row (each covers 30 % of the one before), from the people
// records the backend sends: objects with "name" and "imageUrl".
#pragma once

#include <QList>
#include <QWidget>

#include "Tarnu/Kit/Avatar.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class AvatarStack : public QWidget {
    Q_OBJECT
public:
    // Each avatar at `size`.
    AvatarStack(const QList<JSON> &people, Avatar::Size size, QWidget *parent = nullptr);

    void setPeople(const QList<JSON> &people);
    const QList<Avatar *> &avatars() const { return m_avatars; }

    static constexpr int kMaxShown = 4;
    static constexpr qreal kOverlap = 0.3;
    // The width `count` avatars of diameter `size` take together.
    static qreal stackWidth(int count, qreal size);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void place();

    qreal m_size;
    QList<Avatar *> m_avatars;
    QList<JSON> m_people; // as last set
    bool m_peopleSet = false;
};

} // namespace tarnu
