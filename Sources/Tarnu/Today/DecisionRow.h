// One recent decision on the today page: the outcome bar, the decision and where and when it was
// made. The row is a button; the page says what a click does.
#pragma once

#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Today/TodayModel.h"

#include <QDateTime>

namespace tarnu {

class Copy;
class Txt;

class DecisionRow final : public RowButton {
    Q_OBJECT
public:
    explicit DecisionRow(QWidget *parent = nullptr);

    void setDecision(const Today::Decision &decision, const Copy &copy, const QDateTime &now);

private:
    Txt *m_text;
    Txt *m_where;
};

} // namespace tarnu
