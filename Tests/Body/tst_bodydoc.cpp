// The body document: what parses, what the top level keeps, and what each node and mark draws,
// on small documents written out in full. Each drawn block is summarised as a short text:
//   role/colour[/padding above]:{run|flags}…   text blocks (flags: b bold face, c code, i u s h, L link)
//   code:"…"   rule   quote(…;…)   list(marker children|marker children)
#include <QtTest>

#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/Body/BodyModel.h"

using namespace tarnu;
using namespace tarnu::Body;

namespace {

// Declared ahead because the single-block overload recurses into quote children and list item
// blocks.
QString describe(const std::vector<Block> &blocks);

QString describe(const Block &b)
{
    switch (b.kind) {
    case Block::Kind::Text: {
        QString out;
        // Each of the five text kinds maps to its own name, so two kinds never print the same
        // label.
        switch (b.text) {
        case TextKind::Paragraph:
            out = QStringLiteral("paragraph");
            break;
        case TextKind::Description:
            out = QStringLiteral("description");
            break;
        case TextKind::Heading:
            out = QStringLiteral("heading");
            break;
        case TextKind::Subheading:
            out = QStringLiteral("subheading");
            break;
        case TextKind::Note:
            out = QStringLiteral("note");
            break;
        }
        // Padding is shown only when nonzero. For example, a heading prints "heading/6:" and a
        // paragraph prints "paragraph:".
        if (b.topPadding != 0)
            out += u'/' + QString::number(b.topPadding);
        out += u':';
        // Each run prints in braces with its flags after a bar. Font is a single value, so a run
        // shows at most one of b and c. For example, bold italic text "bi" prints "{bi|bi}".
        for (const Run &r : b.runs) {
            QString flags;
            if (r.font == RunFont::Bold)
                flags += u'b';
            if (r.font == RunFont::Code)
                flags += u'c';
            if (r.italic)
                flags += u'i';
            if (r.underline)
                flags += u'u';
            if (r.strike)
                flags += u's';
            if (r.highlight)
                flags += u'h';
            if (!r.link.isEmpty())
                flags += u'L';
            // A run with no flags prints just its text, for example "{x}"; an empty run prints
            // "{}".
            out += u'{' + r.text + (flags.isEmpty() ? QString() : u'|' + flags) + u'}';
        }
        return out;
    }
    case Block::Kind::Code:
        // The code text goes in raw, so embedded newlines stay in the summary.
        return QStringLiteral("code:\"%1\"").arg(b.code);
    case Block::Kind::Rule:
        return QStringLiteral("rule");
    case Block::Kind::Quote:
        // The quote's children are joined by ';' through the list overload.
        return QStringLiteral("quote(%1)").arg(describe(b.children));
    case Block::Kind::List: {
        QStringList items;
        for (const Item &item : b.items) {
            // Numbered items print item.number as the model gives it, for example "1.". Any marker
            // other than bullet, number or checked prints "[ ]".
            const QString marker = item.marker == MarkerKind::Bullet ? QStringLiteral("•")
                : item.marker == MarkerKind::Number                  ? item.number
                : item.marker == MarkerKind::Checked                 ? QStringLiteral("[x]")
                                                                     : QStringLiteral("[ ]");
            // An item with no blocks still prints its marker and a trailing space, for example "•
            // ".
            items.append(marker + u' ' + describe(item.blocks));
        }
        return QStringLiteral("list(%1)").arg(items.join(u'|'));
    }
    }
    // Reached only for a kind value outside the cases above.
    return {};
}

QString describe(const std::vector<Block> &blocks)
{
    QStringList parts;
    for (const Block &b : blocks)
        parts.append(describe(b));
    return parts.join(u';');
}

// The document's top-level nodes are passed as a span over its own storage. The Copy is
// default-built unless a test supplies one, as the Arabic test does.
std::vector<Block> draw(const BodyDoc &doc, const Copy &copy = Copy())
{
    return Body::blocks(std::span<const JSON>(doc.nodes.constData(), std::size_t(doc.nodes.size())), copy);
}

// Depth of lists and quotes in the drawn model.
int depthOf(const std::vector<Block> &blocks)
{
    // The depth counts the list and quote levels along the deepest path. A lone paragraph gives 0,
    // and a quote holding a list gives 2.
    int deepest = 0;
    for (const Block &b : blocks) {
        // Both children and items are walked for every block, whatever its kind.
        int inner = depthOf(b.children);
        for (const Item &item : b.items)
            inner = std::max(inner, depthOf(item.blocks));
        if (b.kind == Block::Kind::List || b.kind == Block::Kind::Quote)
            inner += 1;
        deepest = std::max(deepest, inner);
    }
    return deepest;
}

// A one-run paragraph used to build the nested test bodies in memory.
JSON paragraph(const QString &text)
{
    return JSON::object({{"type", "paragraph"},
        {"content", JSON::array({JSON::object({{"type", "text"}, {"text", JSON(text)}})})}});
}

} // namespace

class BodyDocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the input text, whether parse returns a document, and the number of top-level
    // nodes kept.
    void parseKeepsTopLevelNodes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<int>("nodes");
        // Parsing fails only on text that is not JSON. Any valid JSON value parses, and a
        // non-object root or a missing or non-array content gives zero nodes.
        QTest::newRow("empty text") << QByteArray() << false << 0;
        QTest::newRow("broken JSON") << QByteArray(R"({"content":[)") << false << 0;
        QTest::newRow("trailing garbage") << QByteArray(R"({"content":[]} x)") << false << 0;
        QTest::newRow("array") << QByteArray(R"([{"type":"paragraph"}])") << true << 0;
        QTest::newRow("string") << QByteArray(R"("hello")") << true << 0;
        QTest::newRow("empty object") << QByteArray("{}") << true << 0;
        QTest::newRow("content not an array") << QByteArray(R"({"content":{"type":"heading"}})") << true << 0;
        // Two nodes go in and one is kept: the ideaTitle node is dropped at the top level.
        QTest::newRow("title dropped") << QByteArray(
            R"({"type":"doc","content":[{"type":"ideaTitle","content":[{"type":"text","text":"T"}]},)"
            R"({"type":"paragraph","content":[{"type":"text","text":"Body"}]}]})")
                                       << true << 1;
        // Non-object entries are kept as nodes. An object is dropped only when its type is the
        // string ideaTitle, as the next row shows.
        QTest::newRow("non-objects kept")
            << QByteArray(R"({"content":[1,"x",null,[],{"type":3}]})") << true << 5;
        QTest::newRow("title as non-string type kept")
            << QByteArray(R"({"content":[{"type":["ideaTitle"]}]})") << true << 1;
    }

    void parseKeepsTopLevelNodes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parses);
        QFETCH(int, nodes);
        const std::optional<BodyDoc> doc = BodyDoc::parse(QByteArrayView(text));
        QCOMPARE(doc.has_value(), parses);
        // The node count is compared only when parsing succeeded.
        if (doc)
            QCOMPARE(doc->nodes.size(), nodes);
        // The text overload reads the same document.
        QCOMPARE(BodyDoc::parse(QString::fromUtf8(text)).has_value(), parses);
    }

    void blocksDrawEachNodeAndMark_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("drawn");
        // Builds one row from a name, the raw content array and the expected summary.
        auto row = [](const char *name, const char *content, const QString &drawn) {
            QTest::newRow(name) << QByteArray(content) << drawn;
        };
        // parse drops the title, so only the paragraph is drawn.
        row("title then paragraph",
            R"([{"type":"ideaTitle","content":[{"type":"text","text":"T"}]},{"type":"paragraph","content":[{"type":"text","text":"Hi"}]}])",
            QStringLiteral("paragraph:{Hi}"));
        // Paragraphs with empty or missing content produce no block. An object with no type still
        // draws as a paragraph, and the bare number 7 draws nothing.
        row("empty and missing paragraphs take no room",
            R"([{"type":"paragraph","content":[]},{"type":"paragraph"},{"content":[{"text":"x"}]},7])",
            QStringLiteral("paragraph:{x}"));
        // An unrecognised block type falls back to a paragraph.
        row("unknown type is a paragraph", R"([{"type":"callout","content":[{"type":"text","text":"c"}]}])",
            QStringLiteral("paragraph:{c}"));
        // An empty description is skipped, just as an empty paragraph is.
        row("description in ink2",
            R"([{"type":"ideaDescription","content":[{"type":"text","text":"d"}]},{"type":"ideaDescription","content":[]}])",
            QStringLiteral("description:{d}"));
        // A heading with no content still yields a block with padding 6, unlike a paragraph.
        row("empty heading still drawn", R"([{"type":"heading","attrs":{"level":1}}])",
            QStringLiteral("heading/6:"));
        // Levels 3, 4 and 6 draw as subheadings. Level 2, a fraction, a string, a negative number
        // and a missing level all draw as headings.
        row("heading levels",
            R"([{"type":"heading","attrs":{"level":2}},{"type":"heading","attrs":{"level":3}},)"
            R"({"type":"heading","attrs":{"level":4}},{"type":"heading","attrs":{"level":6}},)"
            R"({"type":"heading","attrs":{"level":2.9}},{"type":"heading","attrs":{"level":"3"}},)"
            R"({"type":"heading","attrs":{"level":-9}},{"type":"heading"}])",
            QStringLiteral("heading/6:;subheading/6:;subheading/6:;subheading/6:;heading/6:;heading/6:;"
                           "heading/6:;heading/6:"));
        // A hard break becomes its own run holding a newline.
        row("hard break between texts",
            R"([{"type":"paragraph","content":[{"type":"text","text":"one"},{"type":"hardBreak"},{"type":"text","text":"two"}]}])",
            QStringLiteral("paragraph:{one}{\n}{two}"));
        // Every inline entry still yields a run, which is empty when the entry is not an object or
        // its text is missing or not a string.
        row("non-object and textless inline nodes add nothing",
            R"([{"type":"paragraph","content":[5,{"type":"text"},{"type":"text","text":7}]}])",
            QStringLiteral("paragraph:{}{}{}"));
        // Code wins over bold in either order, while bold and italic combine. Unknown marks,
        // non-object marks and marks without a string type are ignored, and a marks value that is
        // not an array adds no flags.
        row("marks",
            R"([{"type":"paragraph","content":[)"
            R"({"type":"text","text":"cb","marks":[{"type":"code"},{"type":"bold"}]},)"
            R"({"type":"text","text":"bc","marks":[{"type":"bold"},{"type":"code"}]},)"
            R"({"type":"text","text":"bi","marks":[{"type":"bold"},{"type":"italic"}]},)"
            R"({"type":"text","text":"us","marks":[{"type":"underline"},{"type":"strike"}]},)"
            R"({"type":"text","text":"h","marks":[{"type":"highlight"},{"type":"superscript"},{"kind":"bold"},{"type":5},7]},)"
            R"({"type":"text","text":"m","marks":{"type":"bold"}}]}])",
            QStringLiteral("paragraph:{cb|c}{bc|c}{bi|bi}{us|us}{h|h}{m}"));
        // Only the https, upper-case HTTP and mailto hrefs get the link flag. Empty, missing,
        // numeric, javascript, file, app-scheme, hostless, relative and free-text hrefs do not,
        // but the run text is kept in every case.
        row("links",
            R"([{"type":"paragraph","content":[)"
            R"({"type":"text","text":"web","marks":[{"type":"link","attrs":{"href":"https://example.com/a?b=1"}}]},)"
            R"({"type":"text","text":"upper","marks":[{"type":"link","attrs":{"href":"HTTP://Example.com"}}]},)"
            R"({"type":"text","text":"mail","marks":[{"type":"link","attrs":{"href":"mailto:team@example.com"}}]},)"
            R"({"type":"text","text":"empty","marks":[{"type":"link","attrs":{"href":""}}]},)"
            R"({"type":"text","text":"none","marks":[{"type":"link"}]},)"
            R"({"type":"text","text":"number","marks":[{"type":"link","attrs":{"href":42}}]},)"
            R"j({"type":"text","text":"script","marks":[{"type":"link","attrs":{"href":"javascript:alert(1)"}}]},)j"
            R"({"type":"text","text":"file","marks":[{"type":"link","attrs":{"href":"file:///etc/passwd"}}]},)"
            R"({"type":"text","text":"app","marks":[{"type":"link","attrs":{"href":"tarnu://auth/callback?code=x"}}]},)"
            R"({"type":"text","text":"hostless","marks":[{"type":"link","attrs":{"href":"https:///path"}}]},)"
            R"({"type":"text","text":"relative","marks":[{"type":"link","attrs":{"href":"/spaces/1"}}]},)"
            R"({"type":"text","text":"spaces","marks":[{"type":"link","attrs":{"href":"not a url at all"}}]}]}])",
            QStringLiteral("paragraph:{web|L}{upper|L}{mail|L}{empty}{none}{number}{script}{file}{app}"
                           "{hostless}{relative}{spaces}"));
        // The start attribute is ignored and numbering begins at 1, and a nested list restarts at
        // 1. The string element "odd" still takes number 3 with no blocks, and untyped items and
        // paragraphs are drawn.
        row("ordered lists count from 1",
            R"([{"type":"orderedList","attrs":{"start":5},"content":[)"
            R"({"type":"listItem","content":[{"type":"paragraph","content":[{"text":"a"}]}]},)"
            R"({"type":"listItem","content":[{"type":"paragraph","content":[{"text":"b"}]},)"
            R"({"type":"orderedList","content":[{"content":[{"content":[{"text":"x"}]}]}]}]},)"
            R"("odd"]}])",
            QStringLiteral("list(1. paragraph:{a}|2. paragraph:{b};list(1. paragraph:{x})|3. )"));
        // Only the JSON value true checks an item; 1, "true", false and a missing attribute all
        // draw unchecked.
        row("task items",
            R"([{"type":"taskList","content":[{"attrs":{"checked":true}},{"attrs":{"checked":1}},)"
            R"({"attrs":{"checked":"true"}},{"attrs":{"checked":false}},{}]}])",
            QStringLiteral("list([x] |[ ] |[ ] |[ ] |[ ] )"));
        // A non-object element still yields an empty bullet item. An ideaTitle inside an item
        // draws as a paragraph, because the title is dropped only at the top level.
        row("bullet with a non-object element",
            R"([{"type":"bulletList","content":[3,{"type":"listItem","content":[{"type":"ideaTitle","content":[{"text":"t"}]}]}]}])",
            QStringLiteral("list(• |• paragraph:{t})"));
        // Text runs are concatenated without their marks, and a hard break adds nothing ("ab", not
        // "a\nb"). Newlines inside text survive, and a code block with no content still draws with
        // empty text.
        row("code blocks join texts and ignore marks",
            R"([{"type":"codeBlock","content":[{"type":"text","text":"a","marks":[{"type":"bold"}]},{"type":"hardBreak"},)"
            R"({"type":"text","text":"b"}]},{"type":"codeBlock","content":[{"type":"text","text":"x\ny"}]},{"type":"codeBlock"}])",
            QStringLiteral("code:\"ab\";code:\"x\ny\";code:\"\""));
        // A rule inside a quote is drawn as one of the quote's children.
        row("quote and rule",
            R"([{"type":"blockquote","content":[{"type":"paragraph","content":[{"text":"q"}]},{"type":"horizontalRule"}]},)"
            R"({"type":"horizontalRule"}])",
            QStringLiteral("quote(paragraph:{q};rule);rule"));
    }

    void blocksDrawEachNodeAndMark()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, drawn);
        // The row's array is wrapped as the content of a document object so that it goes through
        // parse.
        const std::optional<BodyDoc> doc = BodyDoc::parse(QByteArray("{\"content\":" + content + "}"));
        QVERIFY(doc);
        QCOMPARE(describe(draw(*doc)), drawn);
    }

    void linksKeepTheirAddress()
    {
        // The query and fragment are kept.
        const QUrl url = linkTarget(JSON("https://example.com/a?b=1#c"));
        QCOMPARE(url, QUrl(QStringLiteral("https://example.com/a?b=1#c")));
        // Surrounding whitespace is trimmed before the address is read.
        QCOMPARE(linkTarget(JSON("  https://example.com  ")), QUrl(QStringLiteral("https://example.com")));
    }

    void numbersUseLatinDigitsInArabic()
    {
        const Copy arabic(QStringLiteral("ar"), QByteArray("{}"));
        const auto doc
            = BodyDoc::parse(QByteArray(R"({"content":[{"type":"orderedList","content":[{},{}]}]})"));
        // Items are numbered "1." and "2." in Latin digits even with the Arabic Copy.
        QCOMPARE(describe(draw(*doc, arabic)), QStringLiteral("list(1. |2. )"));
    }

    // A hostile body nests lists and quotes as deep as the decoder allows (or deeper, when the
    // nodes are built in memory): the drawn model stops at the cap and keeps the text flat.
    void deepNestingIsCapped_data()
    {
        QTest::addColumn<int>("levels");
        // Rows sit just below the cap, at the cap, and far past it.
        QTest::newRow("below the cap") << kMaxDepth - 1;
        QTest::newRow("at the cap") << kMaxDepth;
        QTest::newRow("250 levels") << 250;
        QTest::newRow("1000 levels") << 1000;
    }

    void deepNestingIsCapped()
    {
        QFETCH(int, levels);
        // Alternating quotes and bullet lists, each level holding a paragraph and the next level.
        JSON node = paragraph(QStringLiteral("bottom"));
        // The nesting is built from the inside out, so level 1 ends up outermost. Odd levels are
        // quotes and even levels are lists; for example, 3 levels give quote(level 1, list(level
        // 2, quote(level 3, bottom))).
        for (int i = levels; i >= 1; --i) {
            const JSON label = paragraph(QStringLiteral("level %1").arg(i));
            const JSON children = JSON::array({label, node});
            if (i % 2)
                node = JSON::object({{"type", "blockquote"}, {"content", children}});
            else
                node = JSON::object({{"type", "bulletList"},
                    {"content", JSON::array({JSON::object({{"type", "listItem"}, {"content", children}})})}});
        }
        // The node is built in memory, not parsed, so its depth is not limited by the decoder.
        const std::vector<Block> drawn = Body::blocks(std::span<const JSON>(&node, 1), Copy());
        // The depth follows the level count up to kMaxDepth and stays at kMaxDepth beyond it.
        QCOMPARE(depthOf(drawn), std::min(levels, kMaxDepth));
        // Every paragraph is still drawn once, in reading order.
        const QString text = describe(drawn);
        QVERIFY(text.contains(QStringLiteral("{level 1}")));
        QVERIFY(text.contains(QStringLiteral("{level %1}").arg(levels)));
        // The innermost label comes just before "bottom", so flattening must not reorder them.
        QVERIFY(text.indexOf(QStringLiteral("{level %1}").arg(levels))
            < text.indexOf(QStringLiteral("{bottom}")));
        // "bottom" appears once, so flattening neither duplicates nor loses it.
        QCOMPARE(text.count(QStringLiteral("{bottom}")), 1);
    }

    void nestingBeyondTheDecoderIsNotJson()
    {
        // 5000 nested blockquotes, each opening an object and its content array.
        QByteArray text = "{\"content\":[";
        for (int i = 0; i < 5000; ++i)
            text += R"({"type":"blockquote","content":[)";
        // Each ']' becomes "]}", closing one content array and its object; the final "]}" closes
        // the root content and the root. The text stays balanced.
        text += QByteArray(5000, ']').replace("]", "]}") + "]}";
        // The text is well-formed JSON, yet parse is expected to return nothing at this depth.
        QVERIFY(!BodyDoc::parse(QByteArrayView(text)));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(BodyDocTest)
#include "tst_bodydoc.moc"
