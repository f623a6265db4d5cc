// The box under an idea's blocks in which a user writes a comment: quiet and small until it has
// the focus or holds text, then showing the kind picker and the post button under the field.
// Posting creates a comment block; the comment shows when the idea's blocks query brings it.
#pragma once

#include "TarnuCore/Tokens.h"

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Tween.h"

#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace tarnu {

class Drafts;
class FieldEditor;
class FocusRing;
class Segmented;
class TarnuButton;

class CommentComposer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 14;
    // The focus ring lies 3 points outside the box, over the nearest container with room for it,
    // so the box itself lines up with whatever is above and below it.
    static constexpr qreal kRingRadius = 19;
    static constexpr qreal kRingOpacity = 1;
    static constexpr int kMaxLines = 6;
    static constexpr double kFadeSeconds = Tokens::Duration::fast;

    CommentComposer(const QString &ideaId, const Objects &objects, QWidget *parent = nullptr);
    ~CommentComposer() override;

    const QString &ideaId() const { return m_ideaId; }
    QString text() const;
    void setText(const QString &text);
    const QString &kind() const { return m_kind; }
    void setKind(const QString &kind);
    // The field has the keyboard.
    bool focused() const { return m_focused; }
    // The action row shows: focused, the keyboard on the row itself, or any text (spaces count).
    bool active() const;

    // Posts the typed text (Return, the post button, Ctrl+Return). Blank text sends nothing.
    // Without a backend client nothing is sent and the text stays.
    void post();

    FieldEditor *editor() const { return m_editor; }
    Segmented *kindPicker() const { return m_kinds; }
    TarnuButton *postButton() const { return m_post; }
    QWidget *actionRow() const { return m_actions; }
    // 0 … 1: how far the focused look (border, ring) has come.
    qreal focusAmount() const { return m_focusFade.value(); }
    FocusRing *focusRing() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    Drafts *drafts() const;
    void takeReturnedDraft();
    void refresh();
    void refreshTexts();
    void recount();
    void applyColors();
    void placeText();

    QString m_ideaId;
    Objects m_objects;
    QString m_kind;
    bool m_focused = false;
    bool m_rowFocused = false;
    int m_shownLines = 1;

    FieldEditor *m_editor;
    QWidget *m_actions;
    Segmented *m_kinds;
    TarnuButton *m_post;
    QGraphicsOpacityEffect *m_actionsFade;
    FocusRing *m_ring;
    Tween m_focusFade;
    Tween m_rowFade;
};

} // namespace tarnu
