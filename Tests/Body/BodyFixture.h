// Sample idea bodies for the pictures and the benchmark: one that uses every node and mark (in
// English or Arabic), a long Arabic one, and one of a given size, built as the backend stores them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

#include "TarnuCore/JSON/JSON.h"

namespace tarnu::test::body {

inline JSON mark(const char *type)
{
    return JSON::object({{"type", type}});
}

inline JSON link(const char *href)
{
    return JSON::object({{"type", "link"}, {"attrs", JSON::object({{"href", href}})}});
}

inline JSON text(const QString &t, const QList<JSON> &marks = {})
{
    if (marks.isEmpty())
        return JSON::object({{"type", "text"}, {"text", JSON(t)}});
    return JSON::object({{"type", "text"}, {"text", JSON(t)}, {"marks", JSON::array(marks)}});
}

inline JSON hardBreak()
{
    return JSON::object({{"type", "hardBreak"}});
}

inline JSON node(const char *type, const QList<JSON> &content)
{
    return JSON::object({{"type", type}, {"content", JSON::array(content)}});
}

inline JSON paragraph(const QList<JSON> &content)
{
    return node("paragraph", content);
}

inline JSON heading(int level, const QString &t)
{
    return JSON::object({{"type", "heading"}, {"attrs", JSON::object({{"level", level}})},
        {"content", JSON::array({text(t)})}});
}

inline JSON item(const QList<JSON> &blocks, int checked = -1)
{
    if (checked < 0)
        return node("listItem", blocks);
    return JSON::object({{"type", "taskItem"}, {"attrs", JSON::object({{"checked", checked == 1}})},
        {"content", JSON::array(blocks)}});
}

inline JSON doc(const QList<JSON> &content)
{
    return JSON::object({{"type", "doc"}, {"content", JSON::array(content)}});
}

// Every node and mark, worded in the language asked for.
inline JSON everyNode(bool arabic)
{
    // Both wordings are passed at every call, so the two languages share one node structure and
    // differ only in their strings.
    const auto s = [arabic](const char *en, const char *ar) { return QString::fromUtf8(arabic ? ar : en); };
    // The top-level order is title, description, level-1 heading, two marked paragraphs, level-3
    // heading, bullet list with a nested ordered list, ordered list, task list, quote, code block,
    // rule and a closing paragraph. The code run, code block and separator strings are the same in
    // both languages.
    return doc({
        node("ideaTitle", {text(s("Spring launch", "إطلاق الربيع"))}),
        node("ideaDescription",
            {text(s("A shared space for the spring launch: what we ship, who owns it and when.",
                "مساحة مشتركة لإطلاق الربيع: ما نطلقه، ومن المسؤول، ومتى."))}),
        heading(1, s("Launch plan", "خطة الإطلاق")),
        paragraph({text(s("We ship in ", "نطلق على ")), text(s("three waves", "ثلاث مراحل"), {mark("bold")}),
            text(s(", starting with the ", "، بدءًا من ")),
            text(s("beta group", "مجموعة التجربة"), {mark("italic")}),
            text(s(". Budget lines are ", ". بنود الميزانية ")),
            text(s("underlined", "مسطّرة"), {mark("underline")}),
            text(s(", dropped items ", "، والبنود الملغاة ")),
            text(s("struck through", "مشطوبة"), {mark("strike")}),
            text(s(", and the setting is ", "، ومفتاح الإعداد هو ")),
            text(QStringLiteral("launch.wave"), {mark("code")}), text(QStringLiteral(". ")),
            text(s("Decide by Friday.", "القرار يوم الجمعة."), {mark("highlight")}),
            text(s(" Details are on ", " التفاصيل في ")),
            text(s("the wiki", "الويكي"), {link("https://example.com/wiki/launch")}),
            text(QStringLiteral("."))}),
        paragraph({text(s("Bold and italic", "عريض ومائل"), {mark("bold"), mark("italic")}),
            text(QStringLiteral(", ")), text(QStringLiteral("code + bold"), {mark("code"), mark("bold")}),
            hardBreak(), text(s("A second line after a hard break.", "سطر ثانٍ بعد فاصل الأسطر."))}),
        heading(3, s("Open questions", "أسئلة مفتوحة")),
        node("bulletList",
            {item({paragraph({text(s("Who signs off the copy?", "من يوافق على النصوص؟"))})}),
                item({paragraph({text(s("Do we need a second review?", "هل نحتاج مراجعة ثانية؟"))}),
                    node("orderedList",
                        {item({paragraph({text(s("Legal", "القانونية"))})}),
                            item({paragraph({text(s("Brand", "الهوية"))})})})})}),
        node("orderedList",
            {item({paragraph({text(s("Freeze the scope", "تجميد النطاق"))})}),
                item({paragraph({text(s("Write the release notes", "كتابة ملاحظات الإصدار"))})}),
                item({paragraph({text(s("Ship", "الإطلاق"))})})}),
        node("taskList",
            {item({paragraph({text(s("Draft the announcement", "مسودة الإعلان"))})}, 1),
                item({paragraph({text(s("Book the room", "حجز القاعة"))})}, 0)}),
        node("blockquote",
            {paragraph({text(s("Ship small, ship often.", "أطلق صغيرًا، وأطلق كثيرًا."))}),
                paragraph({text(s("— the team", "— الفريق"), {mark("italic")})})}),
        node("codeBlock", {text(QStringLiteral("tarnu deploy --wave 1\ntarnu notify --all"))}),
        node("horizontalRule", {}),
        paragraph({text(s("An unsafe link stays plain text: ", "الرابط غير الآمن يبقى نصًا: ")),
            text(s("click me", "اضغط هنا"), {link("javascript:alert(1)")})}),
    });
}

// A long Arabic body: headings, paragraphs that wrap over many lines, a list and a quote.
inline JSON longArabic()
{
    // Four sentences, reused below by index modulo 4 so that every section, paragraph and list
    // picks from the same set.
    const QString sentences[] = {
        QStringLiteral(
            "نريد أن يكون الإطلاق هادئًا وواضحًا لكل من يشارك فيه، من الفريق الصغير إلى العملاء الأوائل."),
        QStringLiteral(
            "كل مرحلة تبدأ بمراجعة قصيرة لما تعلمناه من المرحلة السابقة، ثم نقرر ما نغيّره قبل أن نمضي."),
        QStringLiteral(
            "الملاحظات المكتوبة أهم من الاجتماعات الطويلة، لذلك نكتب القرار وسببه في هذه المساحة."),
        QStringLiteral("إذا تأخر بند عن موعده نذكر ذلك مبكرًا، ونقترح بديلًا بدل أن ننتظر حتى اللحظة الأخيرة."),
    };
    // Four sections of heading, two paragraphs and a two-item list give 16 top-level nodes, and
    // the closing quote makes 17.
    QList<JSON> content;
    for (int section = 1; section <= 4; ++section) {
        // Only the first section is a level-1 heading; the rest are level 3. %1 becomes the
        // section number, 1 to 4.
        content.append(
            heading(section == 1 ? 1 : 3, QStringLiteral("القسم %1: ما نعرفه حتى الآن").arg(section)));
        for (int p = 0; p < 2; ++p) {
            QString body;
            // Each paragraph holds all four sentences in a rotated order that starts at (section +
            // p) % 4. For example, section 2 with p = 1 starts at sentences[3], then 0, 1 and 2.
            for (int s = 0; s < 4; ++s)
                body += sentences[(section + p + s) % 4] + u' ';
            // trimmed() drops the space left after the fourth sentence.
            content.append(paragraph({text(body.trimmed())}));
        }
        // The first item is the sentence at section % 4 in plain text. The second is the next
        // sentence, marked bold.
        content.append(node("bulletList",
            {item({paragraph({text(sentences[section % 4])})}),
                item({paragraph({text(sentences[(section + 1) % 4], {mark("bold")})})})}));
    }
    // The closing quote joins sentences 0 and 2 into one paragraph.
    content.append(node("blockquote", {paragraph({text(sentences[0] + u' ' + sentences[2])})}));
    return doc(content);
}

// A body of about `bytes` of JSON text: the every-node body in both languages, over and over.
inline QByteArray sized(int bytes)
{
    // content grows across rounds, so each round re-serialises every node added so far.
    QList<JSON> content;
    QByteArray text;
    // Rounds alternate English (even) and Arabic (odd), and the loop stops once the text reaches
    // `bytes`. The result is therefore at least `bytes` long, overshooting by up to one every-node
    // body. A `bytes` of zero or less skips the loop and returns an empty array.
    for (int round = 0; text.size() < bytes; ++round) {
        // Only the top-level nodes of each every-node body are taken, not its doc wrapper, so the
        // result stays one flat document.
        for (const JSON &n : everyNode(round % 2 == 1)[QLatin1StringView("content")])
            content.append(n);
        // The size is counted in UTF-8 bytes, so Arabic rounds add more bytes per character than
        // English ones.
        text = doc(content).rawUtf8();
    }
    return text;
}

} // namespace tarnu::test::body
