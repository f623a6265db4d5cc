// The body view: stacking and spacing, mirroring in Arabic, link opening (pointer and keyboard),
// selection and copying, the Arabic line heights, the marks' own colours, a hostile nesting, and
// hostile sizes laid out a bounded slice at a time.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "Support/BodyViewProbe.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Body/BodyLinks.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/TextBudget.h"

#include "Kit/KitFixture.h"

using namespace tarnu;

namespace {

// Turns a UTF-8 literal into a QString, so data rows can put plain string literals into QString
// columns.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// A body from its top-level content, written as JSON.
QString body(const char *content)
{
    // The content is put in unchanged, not escaped, so the caller must pass a valid JSON array of
    // nodes; the result is parsed later by setBodyJson.
    return QStringLiteral("{\"type\":\"doc\",\"content\":%1}").arg(text(content));
}

// The opening of a paragraph node up to its text, which the caller ends with "\"}]}".
QByteArray paragraphHead()
{
    // The text value is left open and the caller appends raw bytes without JSON escaping, so the
    // appended text must hold no quote or backslash; every caller here uses letters, spaces and
    // encoded bytes only.
    return "{\"type\":\"paragraph\",\"content\":[{\"type\":\"text\",\"text\":\"";
}

// Records each URL the view asks to open instead of launching it, so a test can compare exactly
// what was opened and in what order.
struct Opened {
    QList<QUrl> urls;
    // The returned opener captures this, so the Opened must outlive every call made through it.
    UrlOpener opener()
    {
        return [this](const QUrl &url) { urls.append(url); };
    }
};

} // namespace

class BodyViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Prefs> m_prefs;

    // Builds a view from top-level content and sizes it to the height its content needs at the
    // given width, so textRects and linkRects are measured at that width.
    std::unique_ptr<BodyView> view(const char *content, int width = 420)
    {
        auto v = std::make_unique<BodyView>(m_prefs.get());
        // QVERIFY returns from the function it is in on failure; wrapping it in a lambda that is
        // called at once lets this function still return a view, with the test already marked
        // failed.
        [&] { QVERIFY(v->setBodyJson(body(content))); }();
        v->resize(width, v->heightForWidth(width));
        return v;
    }

private Q_SLOTS:
    // Fixes the locale to English and the theme to light so the line height and colour checks
    // start from a known state; tests that switch either one switch it back.
    void initTestCase()
    {
        test::isolateSettings();
        Fonts::registerFonts();
        m_prefs = std::make_unique<Prefs>(QStringList {QStringLiteral("en")});
        m_prefs->setLocale(QStringLiteral("en"));
        Theme::shared()->setDark(false);
    }

    // Input that does not parse is refused and draws nothing; "{}" parses but has no content, so
    // it takes no height either.
    void notJsonDrawsNothing()
    {
        BodyView v(m_prefs.get());
        QVERIFY(!v.setBodyJson(QStringLiteral("{broken")));
        QCOMPARE(v.heightForWidth(400), 0);
        QVERIFY(v.setBodyJson(QStringLiteral("{}")));
        QCOMPARE(v.heightForWidth(400), 0);
    }

    // Two one-line paragraphs give two text rectangles, the first at the top of the view.
    void blocksStackWithTheirSpacing()
    {
        const auto two = view(
            R"([{"type":"paragraph","content":[{"text":"one"}]},{"type":"paragraph","content":[{"text":"two"}]}])");
        const QList<QRect> rects = two->textRects();
        QCOMPARE(rects.size(), 2);
        QCOMPARE(rects[0].top(), 0);
        // The gap between blocks is 10, give or take 1 for rounding: a first bottom of 21 wants a
        // second top of 21 + 1 + 10 = 32, and 31 to 33 pass.
        QVERIFY(qAbs(rects[1].top() - rects[0].bottom() - 1 - 10) <= 1);
        // An empty paragraph between them takes no room and adds no spacing.
        const auto gap
            = view(R"([{"type":"paragraph","content":[{"text":"one"}]},{"type":"paragraph","content":[]},)"
                   R"({"type":"paragraph","content":[{"text":"two"}]}])");
        // The empty paragraph is dropped entirely, so rectangles and height match the
        // two-paragraph body exactly.
        QCOMPARE(gap->textRects(), rects);
        QCOMPARE(gap->heightForWidth(420), two->heightForWidth(420));
        // An empty heading still takes a line, below its padding.
        const auto heading = view(R"([{"type":"heading","attrs":{"level":1}}])");
        QCOMPARE(heading->textRects().size(), 1);
        // The heading's line starts 6 down, so its height must be more than that padding.
        QCOMPARE(heading->textRects()[0].top(), 6);
        QVERIFY(heading->heightForWidth(420) > 6);
    }

    void mirrorsInArabic_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    // The view is 400 wide, so its last pixel column is 399; the quote bar sits on the leading
    // edge, left in left-to-right and right in right-to-left.
    void mirrorsInArabic()
    {
        QFETCH(bool, rtl);
        const auto v = view(
            R"([{"type":"blockquote","content":[{"type":"paragraph","content":[{"text":"quoted"}]}]},)"
            R"({"type":"orderedList","content":[{"content":[{"type":"paragraph","content":[{"text":"item"}]}]}]}])",
            400);
        v->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QList<QRect> bars = v->quoteBarRects();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars[0].width(), 3);
        if (rtl)
            QCOMPARE(bars[0].right(), 399);
        else
            QCOMPARE(bars[0].left(), 0);
        // textRects lists the quote's text, then the list marker, then the item's text, in
        // document order.
        const QList<QRect> texts = v->textRects(); // quoted, marker, item
        QCOMPARE(texts.size(), 3);
        const QRect marker = texts[1];
        const QRect item = texts[2];
        QVERIFY(marker.width() >= 14);
        if (rtl) {
            // The marker sits on the reading side of the item and the item's text runs to the far
            // edge: x 0 in right-to-left, 399 otherwise.
            QVERIFY(marker.left() >= item.right());
            QCOMPARE(item.left(), 0);
        } else {
            QVERIFY(marker.right() <= item.left());
            QCOMPARE(item.right(), 399);
        }
        // The quote's text starts 15 points in from the bar's side.
        QCOMPARE(rtl ? 400 - texts[0].right() - 1 : texts[0].left(), 15);
    }

    // Only http, https and mailto open; other schemes, including the app's own, and an empty URL
    // do not.
    void isOpenableBodyLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << text("https://example.com/x") << true;
        QTest::newRow("http") << text("http://example.com") << true;
        QTest::newRow("mailto") << text("mailto:team@example.com") << true;
        QTest::newRow("javascript") << text("javascript:alert(1)") << false;
        QTest::newRow("file") << text("file:///etc/passwd") << false;
        QTest::newRow("ftp") << text("ftp://example.com/x") << false;
        QTest::newRow("our own scheme") << text("tarnu://auth/callback?code=1") << false;
        QTest::newRow("data") << text("data:text/html,<script>") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void isOpenableBodyLink()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        // The rule is a free function, so it is checked here without a view.
        QCOMPARE(tarnu::isOpenableBodyLink(QUrl(url)), opens);
    }

    void linksOpenOnClick()
    {
        // The second link's href uses a script scheme, which isOpenableBodyLink refuses in the
        // rows above.
        const auto v = view(
            R"([{"type":"paragraph","content":[{"text":"See "},)"
            R"({"text":"the docs","marks":[{"type":"link","attrs":{"href":"https://example.com/docs"}}]},)"
            R"({"text":" or "},)"
            R"j({"text":"this","marks":[{"type":"link","attrs":{"href":"javascript:alert(1)"}}]}]}])j");
        Opened opened;
        v->setLinkOpener(opened.opener());
        v->show();
        const QList<QRect> links = v->linkRects();
        // Only the openable link gets a rectangle; a click at its centre must hand exactly that
        // URL to the opener.
        QCOMPARE(links.size(), 1); // the script address draws as plain text
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, links[0].center());
        QCOMPARE(opened.urls, QList<QUrl> {QUrl(QStringLiteral("https://example.com/docs"))});
        // Nothing else in the text is a link: clicking along the line opens nothing more.
        const QRect line = v->textRects()[0];
        // Samples the first line every 4 pixels, 8 below its top, skipping the link's own
        // rectangle, and expects linkAt to find nothing there, so the refused link is no hidden
        // target.
        for (int x = line.left() + 2; x < line.right(); x += 4) {
            const QPoint at(x, line.top() + 8);
            if (!links[0].contains(at))
                QVERIFY(v->linkAt(at).isEmpty());
        }
        // Dragging off a link selects instead of opening.
        QTest::mousePress(v.get(), Qt::LeftButton, {}, links[0].center());
        // Pressing on the link and releasing 30 pixels before it is a drag: the opener is not
        // called again and text gets selected instead.
        QTest::mouseMove(v.get(), QPoint(links[0].left() - 30, links[0].center().y()));
        QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(links[0].left() - 30, links[0].center().y()));
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY(!v->selectedText().isEmpty());
    }

    // The view sits between two line edits so Tab order can be followed in and out of it.
    void linksOpenFromTheKeyboard()
    {
        // Tab reaches each link in turn between the fields around the body.
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *v = new BodyView(m_prefs.get(), &window);
        auto *after = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(v);
        layout->addWidget(after);
        QVERIFY(v->setBodyJson(body(
            R"([{"type":"paragraph","content":[)"
            R"({"text":"one","marks":[{"type":"link","attrs":{"href":"https://one.example"}}]},)"
            R"({"text":" and "},)"
            R"({"text":"two","marks":[{"type":"link","attrs":{"href":"mailto:two@example.com"}}]}]}])")));
        Opened opened;
        v->setLinkOpener(opened.opener());
        // A body with links takes strong focus, so Tab reaches it.
        QCOMPARE(v->focusPolicy(), Qt::StrongFocus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        // Tab from the field before enters the view on its first link and Return opens it; the
        // next Tab moves to the second link while focus stays in the view, and Space opens that
        // one.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(v->hasFocus());
        QTest::keyClick(v, Qt::Key_Return);
        QTest::keyClick(v, Qt::Key_Tab);
        QVERIFY(v->hasFocus());
        QTest::keyClick(v, Qt::Key_Space);
        QCOMPARE(opened.urls,
            (QList<QUrl> {QUrl(QStringLiteral("https://one.example")),
                QUrl(QStringLiteral("mailto:two@example.com"))}));
        // A third Tab has no link left, so focus moves on to the field after the view.
        QTest::keyClick(v, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        // Back again, Shift+Tab lands on the last link.
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(v->hasFocus());
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(opened.urls.size(), 3);
        QCOMPARE(opened.urls.last(), QUrl(QStringLiteral("mailto:two@example.com")));
        // Readers find the links inside their paragraph, are told which one Tab is on, and Press
        // opens a link as a click does. With the kit's factory in place too, a body keeps its own.
        Accessible::install();
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(v);
        QCOMPARE(root->childCount(), 1);
        QAccessibleInterface *paragraph = root->child(0);
        QCOMPARE(paragraph->role(), QAccessible::Paragraph);
        QCOMPARE(paragraph->text(QAccessible::Name), QStringLiteral("one and two"));
        QCOMPARE(paragraph->childCount(), 2);
        QCOMPARE(paragraph->child(0)->role(), QAccessible::Link);
        // The focused child is the second link because Shift+Tab last landed on it.
        QVERIFY(root->focusChild());
        QCOMPARE(root->focusChild()->text(QAccessible::Name), QStringLiteral("two"));
        QVERIFY(root->focusChild()->state().focused);
        // The press action on the first link goes through the same opener as a click, making a
        // fourth URL.
        paragraph->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.urls.size(), 4);
        QCOMPARE(opened.urls.last(), QUrl(QStringLiteral("https://one.example")));
        // A view made after install also gets the body's own interface, so its heading reads as a
        // heading.
        BodyView fresh(m_prefs.get());
        QVERIFY(fresh.setBodyJson(body(R"([{"type":"heading","content":[{"text":"Title"}]}])")));
        QAccessibleInterface *freshRoot = QAccessible::queryAccessibleInterface(&fresh);
        QCOMPARE(freshRoot->childCount(), 1);
        QCOMPARE(freshRoot->child(0)->role(), QAccessible::Heading);
        // A body without links is no Tab stop.
        QVERIFY(v->setBodyJson(body(R"([{"type":"paragraph","content":[{"text":"plain"}]}])")));
        QCOMPARE(v->focusPolicy(), Qt::ClickFocus);
    }

    void selectionCopiesTheText()
    {
        // The body mixes a hard break, a bullet list, a horizontal rule and a two-line code block.
        const auto v = view(
            R"([{"type":"paragraph","content":[{"text":"one"},{"type":"hardBreak"},{"text":"two"}]},)"
            R"({"type":"bulletList","content":[{"content":[{"type":"paragraph","content":[{"text":"three"}]}]}]},)"
            R"({"type":"horizontalRule"},{"type":"codeBlock","content":[{"text":"x\ny"}]}])");
        // The hard break and the code block's line break become newlines, the list item gives only
        // its text, and the rule adds nothing.
        const QString all = QStringLiteral("one\ntwo\nthree\nx\ny");
        QCOMPARE(v->plainText(), all);
        QCOMPARE(v->selectedText(), QString());
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        v->setFocus();
        // Ctrl+A selects all the text and Ctrl+C puts it on the system clipboard unchanged.
        QTest::keyClick(v.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(v->selectedText(), all); // the bullet is not part of the text
        QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), all);
        // A drag across the first line selects just that line.
        const QRect first = v->textRects()[0];
        // The drag runs from 1 pixel inside the first line's left to 1 pixel inside its right, 5
        // below its top; the hard break ends that line after "one", so only "one" is selected.
        QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(first.left() + 1, first.top() + 5));
        QTest::mouseMove(v.get(), QPoint(first.right() - 1, first.top() + 5));
        QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(first.right() - 1, first.top() + 5));
        QCOMPARE(v->selectedText(), QStringLiteral("one"));
    }

    void arabicUsesItsLineHeights()
    {
        const char *content
            = R"([{"type":"paragraph","content":[{"text":"a long paragraph that wraps over several lines at this width"}]}])";
        // At 160 wide the text wraps onto several lines, so any change in line height is
        // multiplied by the gaps between lines.
        const auto v = view(content, 160);
        const int english = v->heightForWidth(160);
        // Changing the shared preferences' locale changes the height for the same body with no new
        // setBodyJson; English is restored before the checks so later tests keep their setup.
        m_prefs->setLocale(QStringLiteral("ar"));
        const int arabic = v->heightForWidth(160);
        m_prefs->setLocale(QStringLiteral("en"));
        // (1.7 − 1.45) × 15 against (1.6 − 1.45) × 15 between each pair of lines.
        QVERIFY2(arabic > english, qPrintable(QStringLiteral("%1 vs %2").arg(arabic).arg(english)));
        // Back in English the height returns to the first value, so the Arabic measurement is not
        // kept.
        QCOMPARE(v->heightForWidth(160), english);
    }

    void marksDrawInTheirOwnColours()
    {
        const auto v = view(
            R"([{"type":"paragraph","content":[{"text":"marked words","marks":[{"type":"highlight"}]},)"
            R"({"text":" "},{"text":"a link here","marks":[{"type":"link","attrs":{"href":"https://example.com"}}]}]}])",
            500);
        // The grab may be at a device pixel ratio above 1, so countIn scales the logical rectangle
        // before counting exact colour matches.
        const QImage image = v->grab().toImage();
        const Colors &c = Theme::shared()->colors();
        const auto countIn = [&](const QRect &r, const QColor &color) {
            int n = 0;
            const qreal dpr = image.devicePixelRatio();
            for (int y = int(r.top() * dpr); y <= int(r.bottom() * dpr); ++y)
                for (int x = int(r.left() * dpr); x <= int(r.right() * dpr); ++x)
                    n += image.pixelColor(x, y).rgb() == color.rgb();
            return n;
        };
        const QRect line = v->textRects()[0];
        // The highlight fills behind the marked words in the soft warning colour, well over 50
        // pixels of it on the first line.
        QVERIFY(countIn(line, c.block(&ColorScheme::warningSoft)) > 50);
        // The link's underline is drawn in the link's colour, not in the ink of the text.
        const QRect link = v->linkRects()[0];
        // An underline as wide as the link gives at least half its width in accent pixels.
        QVERIFY(countIn(link, c.block(&ColorScheme::interactiveAccent)) >= link.width() / 2);
    }

    void newPaletteRecoloursTheText()
    {
        const auto v = view(
            R"([{"type":"paragraph","content":[{"text":"marked words","marks":[{"type":"highlight"}]}]}])");
        // Each call grabs again, so it sees whatever palette is current; it counts the whole
        // image, so no pixel ratio scaling is needed.
        const auto count = [&](const QColor &color) {
            const QImage image = v->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y).rgb() == color.rgb();
            return n;
        };
        QVERIFY(count(Colors::rgb(Tokens::light.warningSoft)) > 50);
        // The dark count is taken, then the theme is set back to light before the check, so a
        // failure cannot leave later tests in the dark palette.
        Theme::shared()->setDark(true);
        const int dark = count(Colors::rgb(Tokens::dark.warningSoft));
        Theme::shared()->setDark(false);
        QVERIFY(dark > 50);
    }

    void hostileNestingLaysOut()
    {
        QByteArray content = "[";
        // 250 bullet lists, each holding one list item whose content is the next list; each "]}]}"
        // below closes an item's content, the item, the list's content and the list.
        for (int i = 0; i < 250; ++i)
            content += R"({"type":"bulletList","content":[{"content":[)";
        content += R"({"type":"paragraph","content":[{"text":"deep"}]})";
        for (int i = 0; i < 250; ++i)
            content += "]}]}";
        content += "]";
        BodyView v(m_prefs.get());
        QVERIFY(v.setBodyJson(body(content.constData())));
        v.resize(600, v.heightForWidth(600));
        QVERIFY(v.height() > 0);
        QCOMPARE(v.plainText(), QStringLiteral("deep"));
        QVERIFY(!v.grab().isNull());
        // Twelve levels of markers, and the text still inside the view.
        QCOMPARE(int(v.textRects().size()), Body::kMaxDepth + 1);
        // However deep the nesting, the text's rectangle still starts inside the 600-pixel width.
        QVERIFY(v.textRects().last().left() < 600);
    }

    void hostileBodiesAreLaidOutInBoundedSlices_data()
    {
        // cut says whether the body is over the size limit and so is shortened.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("cut");
        // Each sentence is 27 bytes, so eight of them make 216.
        const QByteArray words = QByteArray("lorem ipsum dolor sit amet ").repeated(8);
        auto paragraphs = [](const QByteArray &text, int count) {
            QByteArray content = "[";
            for (int i = 0; i < count; ++i)
                content += QByteArray(i ? "," : "") + paragraphHead() + text + "\"}]}";
            return content + "]";
        };
        auto one = [](const QByteArray &text) { return QByteArray("[") + paragraphHead() + text + "\"}]}]"; };
        // 50,000 paragraphs of 200 bytes give 10,000,000 bytes of text.
        QTest::newRow("10 MB in 50,000 paragraphs") << paragraphs(QByteArray(200, 'w'), 50000) << true;
        QTest::newRow("10 MB in one text node")
            << one(words.repeated(10 * 1024 * 1024 / words.size())) << true;
        // A single 999,000-byte word is under the limit but has no space to break at, so it must
        // still be laid out in bounded pieces.
        QTest::newRow("1 MB one word") << one(QByteArray(999000, 'x')) << false;
        // 1,000,000 / 216 rounds down to 4,629 repeats, 999,864 bytes.
        QTest::newRow("1 MB of words") << one(words.repeated(1000000 / words.size())) << false;
        QTest::newRow("one letter, 10,000 marks")
            << one("e" + QByteArray("\xcc\x81").repeated(10000)) << false;
        // 20,000 list items, each holding a paragraph of "row".
        QByteArray items;
        for (int i = 0; i < 20000; ++i)
            items += QByteArray(i ? "," : "") + QByteArray("{\"type\":\"listItem\",\"content\":[")
                + paragraphHead() + "row\"}]}]}";
        QTest::newRow("a list of 20,000 rows")
            << QByteArray("[{\"type\":\"orderedList\",\"content\":[") + items + "]}]" << false;
        // 30,001 rules and no text at all.
        QTest::newRow("rules only") << QByteArray("[")
                + QByteArray("{\"type\":\"horizontalRule\"},").repeated(30000)
                + "{\"type\":\"horizontalRule\"}]"
                                    << false;
    }

    void hostileBodiesAreLaidOutInBoundedSlices()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, cut);
        // What one pass may hand to the text layout: a slice's worth, no text longer than a piece.
        constexpr qsizetype kPass = 6000;
        BodyView v(m_prefs.get());
        QVERIFY(v.setBodyJson(body(content.constData())));
        QCOMPARE(v.isCut(), cut);
        // The meter is reset just before the first heightForWidth, so its totals count that call
        // only.
        TextBudget::meter().reset();
        const int h = v.heightForWidth(600);
        QVERIFY(h > 0);
        // The first height is answered from one slice laid out at once, not from the whole body.
        QVERIFY2(TextBudget::meter().total <= kPass, qPrintable(QString::number(TextBudget::meter().total)));
        QVERIFY(TextBudget::meter().longest <= Body::kPieceUnits);
        // Resizing shows the view at that height; the remaining slices then run from the event
        // loop.
        v.resize(600, h);
        // The rest follows from the event loop, each slice as bounded as the first.
        TextBudget::meter().reset();
        const int first = BodyViewProbe::slices(&v);
        // Waits until five more slices have run or layout has ended, whichever comes first, so the
        // test does not wait for all 10 MB.
        QTRY_VERIFY(BodyViewProbe::slices(&v) > first + 5 || !BodyViewProbe::layingOut(&v));
        QVERIFY2(TextBudget::meter().heaviestPass <= kPass,
            qPrintable(QString::number(TextBudget::meter().heaviestPass)));
        QVERIFY(TextBudget::meter().longest <= Body::kPieceUnits);
        // However large the input, the text kept is at most Body::kMaxUnits, with 200 units
        // allowed beyond it.
        QVERIFY(v.plainText().size() <= Body::kMaxUnits + 200);
    }

    void aLongBodyAskedAtWidthsInTurnLaysEachOutOnce()
    {
        // Each paragraph holds 216 bytes of text; 2000 of them are joined and the trailing comma
        // is chopped.
        const QByteArray paragraph = "{\"type\":\"paragraph\",\"content\":[{\"type\":\"text\",\"text\":\""
            + QByteArray("lorem ipsum dolor sit amet ").repeated(8) + "\"}]},";
        QByteArray content = "[" + paragraph.repeated(2000);
        content.chop(1);
        content += "]";
        BodyView v(m_prefs.get());
        QVERIFY(v.setBodyJson(body(content.constData())));
        // A layout settling asks its size hint's width and the width it gives in turn, again and
        // again: each is a first slice once, its guess kept until the body is laid out there.
        const int before = BodyViewProbe::slices(&v);
        const int narrow = v.heightForWidth(480);
        const int wide = v.heightForWidth(900);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(v.heightForWidth(480), narrow);
            QCOMPARE(v.heightForWidth(900), wide);
        }
        // Six more asks at the two widths run no more slices: each width was laid out once and its
        // guess kept.
        QCOMPARE(BodyViewProbe::slices(&v), before + 2);
        // The narrower width wraps into more lines, so its height is larger.
        QVERIFY(narrow > wide);
    }

    void aCutBodyEndsWithTheNote()
    {
        const QByteArray words = QByteArray("lorem ipsum dolor sit amet ").repeated(8);
        QByteArray content = "[";
        for (int i = 0; i < 300; ++i)
            content += QByteArray(i ? "," : "") + paragraphHead() + words + "\"}]}";
        content += "]";
        // A small budget stands in for the megabyte: the note comes from the copy table.
        const std::optional<BodyDoc> doc = BodyDoc::parse(body(content.constData()));
        QVERIFY(doc);
        const Body::Bounded shown
            = Body::bounded(std::span<const JSON>(doc->nodes.constData(), std::size_t(doc->nodes.size())),
                m_prefs->copy(), 10000);
        QVERIFY(shown.cut);
        QCOMPARE(shown.blocks.back().plainText(), m_prefs->copy()[u"blocks.meta.bodyCut"]);
        qsizetype units = 0;
        // Every block but the last, which is the note, is counted: the cut keeps more than 9,000
        // units and never more than the budget.
        for (std::size_t i = 0; i + 1 < shown.blocks.size(); ++i)
            units += Body::unitsOf(shown.blocks[i]);
        QVERIFY(units <= 10000 && units > 9000);

        // The whole view, laid out to its end, shows the note last.
        BodyView v(m_prefs.get());
        QVERIFY(v.setBodyJson(body(content.repeated(1).constData())));
        QVERIFY(!v.isCut()); // 300 paragraphs are far below the megabyte
        // 5,000 paragraphs of 216 bytes make 1,080,000 bytes of text, which isCut confirms is over
        // the limit.
        QByteArray big = "[";
        for (int i = 0; i < 5000; ++i)
            big += QByteArray(i ? "," : "") + paragraphHead() + words + "\"}]}";
        big += "]";
        QVERIFY(v.setBodyJson(body(big.constData())));
        QVERIFY(v.isCut());
        v.resize(600, v.heightForWidth(600));
        // The whole cut body is laid out slice by slice from the event loop, so the wait is
        // allowed 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!BodyViewProbe::layingOut(&v), 30000);
        QVERIFY(v.plainText().endsWith(m_prefs->copy()[u"blocks.meta.bodyCut"]));
        // Once layout has ended the height is known in full; resizing to it again leaves
        // heightForWidth equal to the height, so it stops changing.
        v.resize(600, v.heightForWidth(600));
        QCOMPARE(v.heightForWidth(600), v.height());
        // Copying the long paragraph pieces gives back the paragraph whole.
        QVERIFY(v.setBodyJson(
            body((QByteArray("[") + paragraphHead() + words.repeated(20) + "\"}]}]").constData())));
        v.resize(600, v.heightForWidth(600));
        QTRY_VERIFY(!BodyViewProbe::layingOut(&v));
        QVERIFY(v.textRects().size() > 1);
        // Selecting all joins the pieces with no separator between them, giving back exactly the
        // text that was set.
        v.selectAll();
        QCOMPARE(v.selectedText(), QString::fromLatin1(words.repeated(20)));
        // Readers meet it whole too: one paragraph.
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&v);
        // The pieces of one paragraph are told to readers as a single paragraph holding the whole
        // text.
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(root->child(0)->role(), QAccessible::Paragraph);
        QCOMPARE(root->child(0)->text(QAccessible::Name), QString::fromLatin1(words.repeated(20)));
    }
};

// QTEST_MAIN runs each private slot in the order declared, initTestCase first.
QTEST_MAIN(BodyViewTest)
#include "tst_bodyview.moc"
