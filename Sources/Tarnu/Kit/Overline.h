// A small label in the overline role, muted; upper-cased except in Arabic, which has no case.
#pragma once

#include "Tarnu/Kit/Txt.h"

namespace tarnu {

class Overline : public Txt {
    Q_OBJECT
public:
    explicit Overline(const QString &text = {}, QWidget *parent = nullptr);

    QString shownText() const override;
};

} // namespace tarnu
