// The read-only view of an idea's rich-text body: headings, paragraphs, lists, quotes, code
// blocks and rules, laid out with real text layout to the width it is given. All its text can be
// selected and copied; web and mail links open through the body link opener.
#pragma once

#include <QHash>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <compare>
#include <memory>
#include <vector>

#include "Tarnu/Base/Opener.h"
#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/Body/BodyModel.h"

namespace tarnu {

class Prefs;

class BodyView : public QWidget {
    Q_OBJECT

public:
    // `prefs` gives the language (Arabic line heights, number text); null reads as English.
    explicit BodyView(Prefs *prefs, QWidget *parent = nullptr);
    ~BodyView() override;

    // The top-level block nodes to draw, as BodyDoc::parse gives them.
    void setNodes(const QList<JSON> &nodes);
    void setDocument(const BodyDoc &doc) { setNodes(doc.nodes); }
    // Parses the body text and draws it; false, with nothing drawn, when it is not JSON.
    bool setBodyJson(const QString &text);

    const QList<JSON> &nodes() const { return m_nodes; }
    Prefs *prefs() const { return m_prefs; }
    // Whether the body held more text than is drawn (a note at the end says so).
    bool isCut() const { return m_cut; }
    // What is drawn, as decided from the nodes.
    const std::vector<Body::Block> &blocks() const { return m_blocks; }

    // Where activated links go; bodyLinkOpener() unless set. Only links the body allows to open
    // (web and mail addresses) ever reach it.
    void setLinkOpener(UrlOpener opener);

    // Selection, in reading order across the whole body. Lines of different blocks are joined
    // with line breaks.
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    // All the text of the body, blocks joined with line breaks.
    QString plainText() const;

    // The open-able link under a point of the widget, if any.
    QUrl linkAt(const QPoint &pos) const;
    // The link Tab has reached while the body has the keys, else -1; links count in reading order.
    int focusedLink() const { return hasFocus() ? m_focusLink : -1; }
    // Opens link `index` as a click on it does.
    void openLink(int index) { activateLink(index); }
    // Where the links are drawn, in reading order, in widget coordinates (the first line of each).
    QList<QRect> linkRects() const;
    // The rectangles of the drawn text blocks and markers, in widget coordinates, reading order.
    QList<QRect> textRects() const;
    // The rectangles of the quote bars, in widget coordinates.
    QList<QRect> quoteBarRects() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The document was drawn anew from other nodes or in another language.
    void documentChanged();
    // Tab moved to another link, or the keys left the body (-1).
    void focusedLinkChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

public:
    struct Laid;
    struct Spot {
        int text = -1; // index among the selectable texts
        int pos = 0;
        friend auto operator<=>(const Spot &, const Spot &) = default;
    };

private:
    void rebuild();
    void invalidate();
    // A long body is laid out a slice at a time from the event loop: whether slices remain for
    // the current width.
    bool layingOut() const;
    bool arabic() const;
    const Laid &laid() const;
    std::unique_ptr<Laid> layOut(qreal width) const;
    void layOutSlice(Laid &l) const;
    void continueLater() const;
    static int shownHeight(const Laid &l);
    QRectF visual(const QRectF &logical, qreal width) const;
    Spot spotAt(const QPointF &pos, bool nearest) const;
    int linkIndexAt(const QPointF &pos) const;
    void activateLink(int index);
    void copySelection() const;

    // The suites read whether slices remain and how many were laid out through it (Tests/Support).
    friend struct BodyViewProbe;

    Prefs *m_prefs = nullptr;
    QList<JSON> m_nodes;
    std::vector<Body::Block> m_blocks;
    UrlOpener m_opener;
    bool m_cut = false;
    std::vector<qsizetype> m_costs; // of each top-level block: its text and a little for itself
    qsizetype m_totalCost = 0;
    mutable std::unique_ptr<Laid> m_laid;
    mutable std::unique_ptr<Laid> m_probe; // a first slice at a width the view does not have
    mutable QHash<int, int> m_heights; // of bodies laid out whole
    mutable QHash<int, int> m_guesses; // by a first slice, at widths the body is not laid out at
    mutable bool m_continuing = false;
    mutable int m_slices = 0; // laid out so far, for the suites

    Spot m_anchor;
    Spot m_cursor;
    bool m_selecting = false;
    int m_pressedLink = -1;
    QPointF m_pressPos;
    int m_focusLink = -1; // the link that Tab reached, drawn with the focus ring
};

} // namespace tarnu
