// Text that people wrote (comments, answers, names): plain text, laid out in its own direction
// (that of its first strong letter) while it starts at the interface's leading edge.
#pragma once

#include "TarnuCore/Tokens.generated.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <optional>

namespace tarnu {

class Txt;

namespace UserTexts {

// The direction of `text`: that of its first strong letter, `fallback` when it has none.
Qt::LayoutDirection direction(const QString &text, Qt::LayoutDirection fallback);
// Gives a one-line kit text the direction of its own text, aligned to the leading edge of the
// interface around it (`ui`); called again whenever the text or the interface's direction changes.
void place(Txt *txt, Qt::LayoutDirection ui);

} // namespace UserTexts

// A wrapped, selectable text in a type role, for what users wrote. Never rich text.
class UserText final : public QLabel {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    UserText(const TypeRole &role, std::optional<int> weight, PaletteColor color, bool selectable,
        QWidget *parent = nullptr);

    void setUserText(const QString &text);
    // Role and weight together (a comment's text changes both with its length).
    void setType(const TypeRole &role, std::optional<int> weight);
    const TypeRole &role() const { return m_role; }
    std::optional<int> weight() const { return m_weight; }
    // The direction the text is shaped in.
    Qt::LayoutDirection textDirection() const { return layoutDirection(); }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void restyle();
    void replace();

    TypeRole m_role;
    std::optional<int> m_weight;
    PaletteColor m_color;
    bool m_placing = false;
    QPointer<QWidget> m_watched; // the parent whose direction is the interface's
};

} // namespace tarnu
