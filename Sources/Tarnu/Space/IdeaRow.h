// One idea's row in the space screen's idea list: its number, its title and its status dot,
// lifted while it is dragged. The list places it and says what its clicks do.
#pragma once

#include "TarnuCore/Tokens.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/UserTexts.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Space/IdeaListLogic.h"
#include "TarnuCore/JSON/JSON.h"

#include <QAbstractButton>

class QGraphicsDropShadowEffect;

namespace tarnu {

// One idea's row: its number, its title and its status dot. Readers see an item of the list of
// ideas, selected when it is the idea shown.
class IdeaRow final : public QAbstractButton, public Accessible::Described {
    Q_OBJECT
public:
    // Unnumbered until the list gives it its place (setNumber).
    IdeaRow(const JSON &idea, const Objects &objects, QWidget *parent = nullptr);

    const JSON &idea() const { return m_idea; }
    QString ideaId() const;
    int number() const { return m_number; }
    bool selected() const { return m_selected; }
    // Each returns whether anything changed (and so was repainted).
    bool setIdea(const JSON &idea);
    bool setNumber(int number);
    void setSelected(bool selected);
    // The idea's title, or the copy text shown in its place.
    QString shownTitle() const;
    bool hovered() const { return m_hover; }
    // Lifted while it is dragged: raised, outlined, shadowed and slightly larger.
    bool lifted() const { return m_lifted; }
    void setLifted(bool lifted);
    // The scale the row is drawn at now (1.02 when lifted, 1 with reduced motion).
    qreal scale() const;
    // The width of the number's box; every row of a list shares the one that holds its highest
    // number.
    qreal numberWidth() const { return m_numberWidth; }
    void setNumberWidth(qreal width);
    // The box that holds every number up to `highest` whole: its digits at the widest digit's
    // advance, and never less than two digits' room.
    static qreal numberWidth(int highest);

    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    void addAccessibleState(QAccessible::State &state) const override;

    // The row's vertical place in the list, moving with the list motion.
    Spring &place() { return m_place; }
    // How far a drag moves it from its place.
    Spring &shift() { return m_shift; }

    static constexpr int kHeight = IdeaListLogic::kRowHeight;
    static constexpr int kPitch = IdeaListLogic::kPitch; // row plus the gap to the next
    static constexpr qreal kPadding = Tokens::Row::padding;
    static constexpr qreal kNumberWidth = Tokens::Row::numberWidth;
    static constexpr qreal kGap = 8;
    static constexpr qreal kRadius = Tokens::Row::radius;
    // The number's size, which the list's header count shares, and how long the selection fades.
    static constexpr double kSelectSeconds = Tokens::Duration::fast;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void describe();

    JSON m_idea;
    int m_number = 0;
    qreal m_numberWidth = kNumberWidth;
    Objects m_objects;
    bool m_selected = false;
    bool m_hover = false;
    Tween m_hoverFade;
    Tween m_selectFade;
    Tween m_liftFade;
    bool m_lifted = false;
    UserTexts::ShapedLine m_title; // the title as last drawn, kept across hovers, fades and moves
    Spring m_place;
    Spring m_shift;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
};

} // namespace tarnu
