#pragma once

#include "Tarnu/Kit/Txt.h"

namespace tarnu {

// A text with a thin line through the middle of the letters of each of its lines while struck
// (a done checklist row, a ticked action).
class StruckTxt final : public Txt {
public:
    using Txt::Txt;
    void setStruck(bool struck);
    bool struck() const { return m_struck; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool m_struck = false;
};

} // namespace tarnu
