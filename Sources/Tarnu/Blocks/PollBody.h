// The body of a poll: the question, then one row per option with its count and a bar as long as
// its share of all votes. A click votes for the option or withdraws the user's vote; the rows
// change only when the server's record does.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Motion/Spring.h"
#include "TarnuCore/Tokens.generated.h"

#include <QAbstractButton>
#include <QList>

class QVBoxLayout;

namespace tarnu {

class Txt;
class UserText;

// A symbol of the icon set drawn at a point size in a palette colour (check marks, link arrows).
class BodyMark final : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;
    BodyMark(const QString &name, qreal pointSize, PaletteColor color, QWidget *parent = nullptr);
    void setSymbol(const QString &name, PaletteColor color);
    QString symbol() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    qreal m_size;
    PaletteColor m_color;
};

namespace Poll {

struct Option {
    JSON option;
    QString text;
    qsizetype count = 0;
    double share = 0; // count ÷ the denominator, 0…1
    bool leading = false; // tied for the most votes, with at least one
    bool mine = false;
};

struct Tally {
    QList<Option> options; // the first kMaxElementRows, those drawn; counted over all of them
    qsizetype optionCount = 0; // all the options
    qsizetype total = 0;
    qsizetype denominator = 1; // the total, at least 1
    qsizetype leadingCount = 0;
    bool open = true;
};

// The poll's options as the content holds them, counted for the user `myId`.
Tally tally(const JSON &content, const QString &myId);

} // namespace Poll

class PollRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PollRow(QWidget *parent = nullptr);
    // `animated` false puts the bar at its length at once (a row's first showing).
    void setOption(const Poll::Option &option, const QString &countText, bool animated);
    const Poll::Option &option() const { return m_option; }
    // The bar's share now and where it is going.
    double barShare() const { return m_bar.value(); }
    double barTarget() const { return m_bar.target(); }
    QString labelText() const;
    QString countText() const;
    bool markShown() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Poll::Option m_option;
    // The bar's length: a spring of response 0.35 s and damping 0.85, whatever the reduce-motion
    // setting.
    Spring m_bar {0, {0.35, 0.85}};
    BodyMark *m_mark;
    Txt *m_text;
    Txt *m_count;
};

class PollBody final : public RedrawnBody {
    Q_OBJECT
public:
    PollBody(const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent = nullptr);

    const QList<PollRow *> &rows() const { return m_rows; }
    // A click on the row at `index`: the vote, or its withdrawal when the option is the user's.
    void vote(int index);

private:
    void refresh() override;

    Objects m_objects;
    QVBoxLayout *m_layout;
    UserText *m_question;
    Txt *m_rest = nullptr; // counts the options past the rows drawn
    QList<PollRow *> m_rows; // by the option's place: a row's bar moves as its count changes
};

} // namespace tarnu
