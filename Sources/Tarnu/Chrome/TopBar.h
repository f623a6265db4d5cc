// The 52-point bar across the top of a content column: the sidebar button while the sidebar is
// hidden, a leading and a trailing slot, room for the window buttons, and an optional divider.
// Any point of the bar that no control covers moves the window.
#pragma once

#include <QPointer>

#include "Tarnu/Chrome/WindowDragArea.h"

class QHBoxLayout;

namespace tarnu {

class IconButton;
class Language;
class SidebarState;
class WindowState;

class TopBar final : public WindowDragArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr int kPadding = 12; // beyond the window buttons' room
    static constexpr int kSpacing = 8;
    static constexpr int kMinGap = 12; // between the leading and trailing slots

    // `leading` and `trailing` may be null (empty). The sidebar's state is the navigation's (a
    // bar given none keeps its own); the language names its button and, with the window state,
    // places the row beside the window buttons.
    enum class Divider { none, shown }; // a hairline along the bottom edge

    TopBar(Divider divider, QWidget *leading, QWidget *trailing, QWidget *parent, SidebarState *sidebar,
        Language *language, WindowState *chrome);

    bool divider() const { return m_divider; }
    void setDivider(bool divider);
    QWidget *leading() const { return m_leading; }
    QWidget *trailing() const { return m_trailing; }
    IconButton *sidebarButton() const { return m_sidebarButton; }

    // The row's padding on the leading and trailing sides as laid out now.
    int leadingPadding() const { return m_leadingPadding; }
    int trailingPadding() const { return m_trailingPadding; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void relayout();

    SidebarState *m_sidebar;
    Language *m_language;
    WindowState *m_chrome;
    bool m_divider;
    QHBoxLayout *m_row;
    IconButton *m_sidebarButton;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    int m_leadingPadding = 0;
    int m_trailingPadding = 0;
};

} // namespace tarnu
