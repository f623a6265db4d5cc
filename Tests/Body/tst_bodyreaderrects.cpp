// Where screen readers are told the body's parts are, against where their text is drawn: every
// part's rectangle holds ink, hugs its text on the reading side, and all the text drawn lies
// within the parts' rectangles, in English and Arabic, for a long paragraph laid out in slices too.
#include <QAccessible>
#include <QHash>
#include <QPainter>
#include <QtTest>

#include "Body/BodyFixture.h"
#include "Kit/KitFixture.h"
#include "Support/BodyViewProbe.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Body/BodyModel.h"

#include <memory>

using namespace tarnu;

namespace {

struct Part {
    QAccessible::Role role;
    QString name;
    QRect rect; // in the view's coordinates
    bool leaf;
};

void collect(QAccessibleInterface *iface, const QWidget *view, QList<Part> &out, int depth = 0)
{
    for (int i = 0; iface && i < iface->childCount() && depth < 20; ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        const QRect global = child->rect();
        out.append({child->role(), child->text(QAccessible::Name),
            QRect(view->mapFromGlobal(global.topLeft()), global.size()), child->childCount() == 0});
        collect(child, view, out, depth + 1);
    }
}

// The colour most pixels have: the ground the text is drawn on.
QRgb groundOf(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

bool inked(QRgb pixel, QRgb ground)
{
    return std::max({std::abs(qRed(pixel) - qRed(ground)), std::abs(qGreen(pixel) - qGreen(ground)),
               std::abs(qBlue(pixel) - qBlue(ground))})
        > 40;
}

// The ink within `r`.
QRect inkIn(const QImage &image, QRgb ground, const QRect &r)
{
    QRect ink;
    const QRect within = r & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (inked(image.pixel(x, y), ground))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QString words(bool arabic, int count)
{
    const QString word = arabic ? QStringLiteral("خطة") : QStringLiteral("plan");
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word + QString::number(i % 10);
    return list.join(u' ');
}

} // namespace

class BodyReaderRectsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Prefs> m_prefs;

private Q_SLOTS:
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        m_prefs = std::make_unique<Prefs>(QStringList {QStringLiteral("en")});
        Theme::shared()->setDark(false);
    }

    void partsAreWhereTheirTextIsDrawn_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("sliced");
        QTest::newRow("en") << false << false;
        QTest::newRow("ar") << true << false;
        QTest::newRow("en, a long paragraph in slices") << false << true;
        QTest::newRow("ar, a long paragraph in slices") << true << true;
    }
    void partsAreWhereTheirTextIsDrawn()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, sliced);
        m_prefs->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        const QString title = arabic ? QStringLiteral("خطة الإطلاق") : QStringLiteral("Launch plan");
        const QString link = arabic ? QStringLiteral("الويكي") : QStringLiteral("the wiki");
        namespace b = test::body;
        QList<JSON> content {
            b::heading(2, title),
            b::paragraph({b::text(words(arabic, 3))}),
            b::paragraph({b::text(words(arabic, 2) + u' '), b::text(link, {b::link("https://example.com")})}),
            b::paragraph({b::text(words(arabic, 30))}),
            b::node("bulletList",
                {b::item({b::paragraph({b::text(words(arabic, 2))})}),
                    b::item({b::paragraph({b::text(words(arabic, 4))})})}),
        };
        if (sliced)
            content.insert(2, b::paragraph({b::text(words(arabic, int(Body::kPieceUnits * 5 / 2 / 6)))}));
        BodyView view(m_prefs.get());
        view.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        view.setNodes(content);
        view.resize(420, view.heightForWidth(420));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(!BodyViewProbe::layingOut(&view));
        view.resize(420, view.heightForWidth(420));
        QApplication::processEvents();

        // The body draws on what is behind it: put it on white.
        QImage image(view.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.drawPixmap(0, 0, view.grab());
        }
        const QRgb ground = groundOf(image);
        QList<Part> parts;
        collect(QAccessible::queryAccessibleInterface(&view), &view, parts);
        QVERIFY(parts.size() >= 8);

        QRegion covered;
        for (const QRect &bar : view.quoteBarRects())
            covered += bar;
        for (const Part &part : parts) {
            const QString what = QStringLiteral("%1 \"%2\" at %3,%4 %5×%6")
                                     .arg(int(part.role))
                                     .arg(part.name.left(30))
                                     .arg(part.rect.x())
                                     .arg(part.rect.y())
                                     .arg(part.rect.width())
                                     .arg(part.rect.height());
            QVERIFY2(
                view.rect().contains(part.rect), qPrintable(what + QStringLiteral(" lies outside the body")));
            const QRect ink = inkIn(image, ground, part.rect);
            QVERIFY2(!ink.isEmpty(), qPrintable(what + QStringLiteral(" holds no text")));
            covered += part.rect;
            // An item's marker (bullet or number) reads with the list, not as text of its own: it
            // may be drawn in the item's lines before its rectangle.
            if (part.role == QAccessible::ListItem) {
                covered += arabic ? QRect(part.rect.right() + 1, part.rect.top(),
                               view.width() - part.rect.right() - 1, part.rect.height())
                                  : QRect(0, part.rect.top(), part.rect.left(), part.rect.height());
            }
            if (!part.leaf || (part.role != QAccessible::Paragraph && part.role != QAccessible::Heading))
                continue;
            // The text starts at the part's reading edge, and the part is no taller than its
            // lines.
            const int fromEdge = arabic ? part.rect.right() - ink.right() : ink.left() - part.rect.left();
            QVERIFY2(fromEdge <= 3,
                qPrintable(what
                    + QStringLiteral(": its text starts %1 from its edge, ink %2–%3")
                          .arg(fromEdge)
                          .arg(ink.left())
                          .arg(ink.right())));
            QVERIFY2(ink.top() - part.rect.top() <= 14 && part.rect.bottom() - ink.bottom() <= 14,
                qPrintable(
                    what + QStringLiteral(": its text spans only %1–%2").arg(ink.top()).arg(ink.bottom())));
        }
        // No text is drawn outside every part.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (inked(image.pixel(x, y), ground) && !covered.contains(QPoint(x, y)))
                    QFAIL(qPrintable(QStringLiteral("text drawn at %1,%2 lies in no part a reader is told of")
                                         .arg(x)
                                         .arg(y)));
            }
        }
        // A link's rectangle lies within its paragraph's and holds the link's text.
        bool sawLink = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i].role != QAccessible::Link)
                continue;
            sawLink = true;
            QCOMPARE(parts[i].name, link);
            QVERIFY(parts[i - 1].rect.contains(parts[i].rect));
        }
        QVERIFY(sawLink);
    }

    // A paragraph too long for one layout is drawn in pieces, each on lines of its own: a piece
    // ends between words, whatever runs of marks it is made of, and the pieces hold all the text.
    void aLongParagraphIsCutIntoPiecesBetweenWords_data()
    {
        QTest::addColumn<int>("boldAt"); // a bold run of a few words starts at the word after; -1: none
        QTest::newRow("one run") << -1;
        for (int at : {1900, 1990, 1996, 2000, 3990})
            QTest::newRow(qPrintable(QStringLiteral("a bold run at %1").arg(at))) << at;
    }
    void aLongParagraphIsCutIntoPiecesBetweenWords()
    {
        QFETCH(int, boldAt);
        namespace b = test::body;
        const QString all = words(false, int(Body::kPieceUnits * 3 / 6));
        QList<JSON> runs;
        if (boldAt < 0) {
            runs << b::text(all);
        } else {
            boldAt = int(all.indexOf(u' ', boldAt)) + 1; // at the start of a word
            const int end = int(all.indexOf(u' ', boldAt + 20));
            runs << b::text(all.left(boldAt)) << b::text(all.mid(boldAt, end - boldAt), {b::mark("bold")})
                 << b::text(all.mid(end));
        }
        BodyView view(m_prefs.get());
        view.setNodes({b::paragraph(runs)});
        QString joined;
        QStringList pieces;
        for (const Body::Block &block : view.blocks()) {
            QCOMPARE(block.joined, !pieces.isEmpty());
            pieces << block.plainText();
            joined += pieces.last();
        }
        QVERIFY(pieces.size() >= 3);
        QCOMPARE(joined, all);
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            QVERIFY2(pieces[i].endsWith(u' '),
                qPrintable(QStringLiteral("piece %1 ends inside a word: …%2|%3…")
                               .arg(i)
                               .arg(pieces[i].right(12), pieces[i + 1].left(12))));
            QVERIFY(pieces[i].size() <= Body::kPieceUnits);
        }
    }
};

QTEST_MAIN(BodyReaderRectsTest)
#include "tst_bodyreaderrects.moc"
