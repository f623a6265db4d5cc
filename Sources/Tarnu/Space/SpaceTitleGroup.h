// The leading slot of the space screen's top bar: the space's glyph, name and lock mark, and a
// placeholder bar while the room loads.
#pragma once

#include "Tarnu/Kit/UserTexts.h"
#include "TarnuCore/JSON/JSON.h"

#include <QWidget>

#include <optional>

namespace tarnu {

class Skeleton;
class SpaceGlyph;

// The name is the space's own text, drawn in its own direction.
class SpaceTitleGroup final : public QWidget {
    Q_OBJECT
public:
    explicit SpaceTitleGroup(QWidget *parent = nullptr);

    // The room value as the screen has it: none while loading, null without access.
    void setRoom(const std::optional<JSON> &room);
    bool known() const { return m_known; }
    bool locked() const { return m_locked; }
    // The topic as shown and read out: what one line of it can ever show.
    const QString &topic() const { return m_topic; }
    Skeleton *skeleton() const { return m_skeleton; }

    QSize sizeHint() const override;

    static constexpr qreal kGlyph = 20;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kLockSize = 10;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void place();

    Skeleton *m_skeleton;
    SpaceGlyph *m_glyph;
    bool m_known = false;
    bool m_locked = false;
    QString m_topic; // a line's worth of the room's topic (TextBudget)
    qreal m_topicWidth = 0;
    UserTexts::ShapedLine m_line;
};

} // namespace tarnu
