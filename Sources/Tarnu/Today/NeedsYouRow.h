// One entry of the today page's needs-you list: the person or the star, title and meta, a
// chevron. The row is a button; the page says what a click does.
#pragma once

#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Live/Hub.h"

namespace tarnu {

class Avatar;
class SymbolView;
class Txt;

class NeedsYouRow final : public RowButton {
    Q_OBJECT
public:
    explicit NeedsYouRow(QWidget *parent = nullptr);

    // Shows `entry`, its chevron pointing the way the language reads.
    void setEntry(const Hub::NeedsYou &entry, bool arabic);
    const Hub::NeedsYou &entry() const { return m_entry; }

private:
    Hub::NeedsYou m_entry;
    Avatar *m_avatar;
    QWidget *m_star;
    Txt *m_title;
    Txt *m_meta;
    SymbolView *m_chevron;
};

} // namespace tarnu
