// What a body looks like laid out at one width (its text layouts, decorations and links, in
// reading order), and the pass that lays its top-level blocks out into it, top to bottom.
#pragma once

#include "Tarnu/Body/BodyView.h"
#include "TarnuCore/Tokens.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QUrl>

#include <memory>
#include <vector>

namespace tarnu {

// Sizes the painting shares with the layout, in points.
namespace BodySizes {
inline constexpr qreal kMarkerSize = 17;
inline constexpr qreal kBlockSpacing = 10;
inline constexpr qreal kQuoteBarWidth = 3;
inline constexpr qreal kCodeRadius = Tokens::Radius::md;
} // namespace BodySizes

struct BodyView::Laid {
    struct Text {
        std::unique_ptr<QTextLayout> layout;
        QRectF rect; // where the text sits, x from the leading edge
        bool selectable = true; // list markers are not part of the text
        bool joined = false; // a later piece of the text before: copied without a line break
    };
    struct Deco {
        enum Kind { CodeBack, Bar, Rule, Symbol } kind;
        QRectF rect;
        Body::PaletteColor color;
        QString symbol;
    };
    struct Link {
        int text; // index into texts
        int start;
        int length;
        QUrl url;
        QList<QRectF> rects; // one per line it covers, in the text layout's coordinates
    };

    qreal width = 0;
    qreal height = 0; // of what is laid out so far
    // Laid out a slice at a time: the next top-level block to lay out, and the cost laid so far.
    std::size_t next = 0;
    qsizetype costDone = 0;
    bool done = false;
    qreal estimate = 0; // the height of the blocks still to lay out, guessed from those laid
    std::vector<Text> texts;
    std::vector<int> selectable; // indices into texts, in reading order
    std::vector<Deco> decos;
    std::vector<Link> links;
};

class BodyLayoutPass;

// Lays blocks out into a Laid with x measured from the leading edge; the view mirrors the
// rectangles when it paints right to left. One layouter serves one slice.
class BodyLayouter {
public:
    BodyLayouter(BodyView::Laid &out, bool arabic, bool rtl);
    ~BodyLayouter();
    BodyLayouter(const BodyLayouter &) = delete;
    BodyLayouter &operator=(const BodyLayouter &) = delete;

    // The room above `b` after the block before it: `spacing`, or a piece's own for the later
    // pieces of a block laid out in pieces.
    qreal gap(const Body::Block &b, qreal spacing);
    // Lays `b` out `width` wide with its top at `y`; answers its height.
    qreal place(const Body::Block &b, qreal width, qreal y);

private:
    std::unique_ptr<BodyLayoutPass> m_pass;
};

} // namespace tarnu
