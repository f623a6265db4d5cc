// One option of a poll: its text and count over a bar as long as its share of all votes, the
// bar moving on a spring when the share changes. Checked when the option is the user's.
#pragma once

#include "Tarnu/Blocks/BodyMark.h"
#include "Tarnu/Blocks/PollTally.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Motion/Spring.h"

#include <QAbstractButton>

namespace tarnu {

class Txt;

class PollRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PollRow(QWidget *parent = nullptr);
    // `animated` false puts the bar at its length at once (a row's first showing).
    void setOption(const Poll::Option &option, const QString &countText, Animate animated);
    const Poll::Option &option() const { return m_option; }

    QSize sizeHint() const override;
    // The row's height is fixed: the body's layout need not measure the text at its width.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override;
    // A click changes nothing on the row: the mark follows the record, not the click.
    void nextCheckState() override { }

private:
    // The suites read the bar, the texts and the mark through it (Tests/Support).
    friend struct PollRowProbe;

    Poll::Option m_option;
    // The bar's length: a spring of response 0.35 s and damping 0.85, whatever the reduce-motion
    // setting.
    Spring m_bar {0, {0.35, 0.85}};
    BodyMark *m_mark;
    Txt *m_text;
    Txt *m_count;
};

} // namespace tarnu
