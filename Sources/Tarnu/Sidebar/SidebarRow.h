// One row of the sidebar: a leading mark, the title, and at the trailing edge the first of a count
// badge, an unread dot, or (while hovered) the shortcut hint of the row's menu command.
#pragma once

#include "TarnuCore/Tokens.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Sidebar/SidebarButton.h"

#include <functional>
#include <optional>

class QPainter;

namespace tarnu {

class Copy;

class KeyHint;
class Prefs;

class SidebarRow : public SidebarButton, public Accessible::Described {
    Q_OBJECT

public:
    // Draws the leading view in its box (18 points wide, the row's height) for the row's state.
    using Leading = std::function<void(QPainter &, const QRectF &box, bool selected)>;

    // What the trailing edge shows.
    enum class Mark { none, badge, dot, hint };

    // What the row starts with; the sidebar sets it again as the hub's counts change.
    struct State {
        bool selected = false;
        int count = 0;
        bool unread = false;
    };

    SidebarRow(const QString &title, State state, const std::optional<QString> &help,
        const std::optional<QString> &shortcut, Leading leading, std::function<void()> action, Prefs *prefs,
        QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    int count() const { return m_count; }
    void setCount(int count);
    bool unread() const { return m_unread; }
    void setUnread(bool unread);
    const std::optional<QString> &shortcut() const { return m_shortcut; }
    void setLeading(Leading leading);

    // The first that applies: a count of at least 1, the unread dot, the shortcut while hovered.
    static Mark trailingMark(int count, bool unread, bool hovered, bool hasShortcut);
    Mark mark() const;

    // Readers see a list item, selected when it is the open page or space, with its count or
    // its unread dot in the description.
    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    void addAccessibleState(QAccessible::State &state) const override;
    // The description for a count badge or an unread dot, in the language of `copy`.
    static QString description(const Copy &copy, int count, bool unread);

    // A system symbol at 13 points, medium weight, accent when selected, else muted.
    static Leading symbol(const QString &name);
    // The space's letter mark at 18 points.
    static Leading glyph(const QString &name);

    static constexpr qreal kHeight = 28;
    static constexpr qreal kPadding = Tokens::Row::padding;
    static constexpr qreal kGap = 8;
    static constexpr qreal kLeadingWidth = 18;
    static constexpr qreal kRadius = Tokens::Row::radius;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void describe();
    QSizeF badgeSize(const QString &text) const;

    Prefs *m_prefs; // outlives the row
    QString m_title;
    bool m_selected;
    int m_count;
    bool m_unread;
    std::optional<QString> m_shortcut;
    Leading m_leading;
    Tween m_selectFade;
    KeyHint *m_hint = nullptr; // measures and styles the shortcut; painted by the row
    UserTexts::ShapedLine m_line; // the title as last drawn, kept across hovers and fades
};

} // namespace tarnu
