// What the suites read of a block card beyond what it shows a user: its hover and how far the
// hover has faded in, the parts of its header, the dot's palette entry and the rights it holds.
#pragma once

#include "Tarnu/Blocks/BlockCard.h"

namespace tarnu {

struct BlockCardProbe {
    static bool hovered(const BlockCard *card) { return card->m_hover; }
    // 0 resting … 1 hovered, as drawn now.
    static qreal hoverAmount(const BlockCard *card) { return card->m_hoverFade.value(); }
    static IconButton *menuButton(const BlockCard *card) { return card->m_menuButton; }
    static Overline *kindLabel(const BlockCard *card) { return card->m_label; }
    static Txt *authorLabel(const BlockCard *card) { return card->m_author; }
    static Txt *timeLabel(const BlockCard *card) { return card->m_time; }
    static QWidget *accentDot(const BlockCard *card) { return card->m_dot; }
    static quint32 ColorScheme::*accent(const BlockCard *card) { return card->accent(); }
    static const BlockRights &rights(const BlockCard *card) { return card->m_rights; }
};

} // namespace tarnu
