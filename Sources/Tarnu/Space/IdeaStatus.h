// The four idea statuses: their order, marks, colours and names, the small dot at the end of an
// idea row, the capsule tag, and the tag that editors click to change an idea's status.
#pragma once

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tarnu {

class Prefs;

namespace IdeaStatus {

// "open", "exploring", "decided", "parked": the order of every status menu.
const QStringList &all();

// How a status is drawn. A status outside the four draws like "open" and has no dot.
enum class Dot { none, ring, disc };
struct Look {
    Dot dot = Dot::none;
    quint32 ColorScheme::*dotColor = nullptr; // set for a ring or a disc
    quint32 ColorScheme::*tagFill = nullptr;
    quint32 ColorScheme::*tagInk = nullptr;
};
Look look(const QString &status);

// The copy key of a status's name: "ws.ideaStatus." + the status.
QString nameKey(const QString &status);

// The items of the status menu: one per status, the current one checked; choosing one calls
// `choose` with its status (the current one too).
MenuItems menuItems(const QString &current, const Copy &copy, std::function<void(QString)> choose);

// The arguments of the status write.
Args setStatusArgs(const JSON &idea, const QString &status);

} // namespace IdeaStatus

// The 7-point mark of a status at the end of an idea row; nothing for "open", so rows keep their
// alignment.
struct StatusDot {
    static constexpr int kSide = 7;
    // Paints the dot of `status` into a kSide square at `topLeft`.
    static void paint(QPainter &p, QPointF topLeft, const QString &status);
};

// The capsule label of a status, with an optional drop-down chevron, as the status button draws it.
struct StatusTag {
    static constexpr qreal kHeight = 20;
    static constexpr qreal kPadding = 8;

    // Paints a tag into `box` (`size`-sized), in the painter's layout direction.
    static void paint(
        QPainter &p, const QRectF &box, const QString &status, const QString &name, bool chevron);
    static QSizeF size(const QString &name, bool chevron);
};

// The status of an idea in its detail: for an editor a button that opens the status menu and
// writes the chosen status; for anyone else the plain tag (nothing for an "open" idea).
class StatusMenu final : public QAbstractButton {
    Q_OBJECT
public:
    StatusMenu(const JSON &room, const JSON &idea, const Objects &objects, QWidget *parent = nullptr);

    void setRecords(const JSON &room, const JSON &idea);
    // The status shown: the idea's "status", else "open".
    QString shownStatus() const;
    bool editable() const;
    // Opens the menu under the tag.
    void open(const QString &current);
    MenuItems items(const QString &current) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();

    JSON m_room;
    JSON m_idea;
    Objects m_objects;
};

} // namespace tarnu
