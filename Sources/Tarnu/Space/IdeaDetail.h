// The reading column of the space screen for one idea: its position in the list, its status and
// its title. Built for one idea id; another idea gets a new detail.
#pragma once

#include "Tarnu/Objects.h"
#include "TarnuCore/JSON.h"

#include <QWidget>

namespace tarnu {

class Overline;
class StatusMenu;
class Txt;

class IdeaDetail final : public QWidget {
    Q_OBJECT
public:
    // `index`: the idea's position in the shown list, counted from 1.
    IdeaDetail(
        const JSON &room, const JSON &idea, int index, const Objects &objects, QWidget *parent = nullptr);

    // A live change of the same idea (title, status) or of the room.
    void setRecords(const JSON &room, const JSON &idea, int index);

    QString ideaId() const;
    const JSON &idea() const { return m_idea; }
    int index() const { return m_index; }
    Overline *positionLabel() const { return m_position; }
    StatusMenu *statusMenu() const { return m_status; }
    Txt *titleLabel() const { return m_title; }

    static constexpr int kMaxWidth = 680;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void applyTexts();

    JSON m_room;
    JSON m_idea;
    int m_index;
    Objects m_objects;
    Overline *m_position;
    StatusMenu *m_status;
    Txt *m_title;
};

} // namespace tarnu
