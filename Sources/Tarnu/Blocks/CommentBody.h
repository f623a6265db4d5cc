// The body of a comment: its text, the answers given to it, and for people who may comment an
// agree toggle with its count, a reply button and an inline reply field.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Motion/Tween.h"

#include <QHash>
#include <QPointer>

class QVBoxLayout;
class QWidget;
class QGraphicsOpacityEffect;

namespace tarnu {

class Copy;
class FocusFlag;
class TarnuButton;
class TarnuField;
class UserText;
class AnswerRow;
class Avatar;
class Txt;

class CommentBody final : public BlockBody {
    Q_OBJECT
public:
    // A text of at most this many characters is set large (title), a longer one as body text.
    static constexpr int kShortText = 80;

    CommentBody(
        const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent = nullptr);
    ~CommentBody() override;

    void setBlock(const JSON &block) override;
    void setRights(const BlockRights &rights) override;
    // Whether nothing of the user's is in it: no reply field was ever opened.
    bool pristine() const { return !m_field && !m_replying; }
    // Another comment's record: the body shows that comment from now on, with no selection left
    // of the one it showed, and takes up a reply to it that the server refused.
    void takeBlock(const JSON &block);

    // Whether the user's id is among the comment's agreements, as drawn now.
    bool agreed() const { return m_agreed; }
    bool replying() const { return m_replying; }
    QString reply() const;

    UserText *textView() const { return m_text; }
    TarnuButton *agreeButton() const { return m_agree; }
    TarnuButton *replyButton() const { return m_replyButton; }
    // Made the first time Reply is pressed; null until then.
    TarnuField *replyField() const { return m_field; }
    QWidget *actionsRow() const { return m_actions; }
    // The answer rows in order.
    QList<AnswerRow *> answerRows() const;

    // The agree toggle's click: sends the opposite of what is drawn.
    void toggleAgree();
    // The reply button: opens or closes the field (animated).
    void toggleReplying();
    // Return in the field: sends the trimmed reply unless it is blank.
    void sendReply();

private:
    void refresh();
    void refreshAnswers();
    void refreshLabels();
    void setReplying(bool replying, Animate animated);
    void takeReturnedReply();
    TarnuField *ensureField();
    void labelField(const Copy &copy);

    JSON m_block;
    BlockRights m_rights;
    Objects m_objects;
    bool m_agreed = false;
    bool m_replying = false;

    QVBoxLayout *m_layout;
    UserText *m_text;
    QWidget *m_answersBox;
    QVBoxLayout *m_answers;
    QHash<QString, AnswerRow *> m_rows;
    QList<QString> m_order;
    QWidget *m_actions;
    TarnuButton *m_agree;
    TarnuButton *m_replyButton;
    TarnuField *m_field = nullptr;
    FocusFlag *m_replyFocus;
    QGraphicsOpacityEffect *m_fieldFade = nullptr;
    Tween m_fade;
};

// One answer: the author's avatar beside the name and the answer's text.
class AnswerRow final : public QWidget {
    Q_OBJECT
public:
    explicit AnswerRow(QWidget *parent = nullptr);
    void setAnswer(const QString &authorName, const std::optional<QString> &imageUrl, const QString &text);
    QString authorName() const;
    QString text() const;

private:
    Avatar *m_avatar;
    Txt *m_name;
    UserText *m_text;
};

} // namespace tarnu
