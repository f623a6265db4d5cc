// Symbols and shortcut texts: every design name resolves, tints, and mirrors where it points.
#include <QPainter>
#include <QtTest>

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Base/Symbols.h"

using namespace tarnu;

namespace {

// Inked pixels in the left and right halves of a symbol image.
std::pair<int, int> inkLeftRight(const QImage &img)
{
    // Counts pixels with alpha at least 128, split at width / 2. With an odd width, the middle
    // column counts as right.
    int left = 0, right = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) < 128)
                continue;
            if (x < img.width() / 2)
                ++left;
            else
                ++right;
        }
    }
    return {left, right};
}

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each name must be known, render to a non-null image, and have more than 10 pixels with alpha
    // above 128 when drawn in red at 20 pt and 1×.
    void everyDesignSymbolDrawsSomething()
    {
        // The names screens use; each must resolve to a bundled icon or a shape of our own.
        const QStringList design = {"tornado", "checkmark", "sidebar.leading", "xmark", "magnifyingglass",
            "xmark.circle.fill", "plus", "chevron.down", "chevron.up.chevron.down", "rectangle.on.rectangle",
            "sun.max", "circle", "return", "lock", "lock.fill", "link", "safari", "ellipsis",
            "plus.rectangle", "line.3.horizontal.decrease", "checkmark.square.fill", "square", "doc.on.doc",
            "flag", "trash", "hand.thumbsup", "hand.thumbsup.fill", "checkmark.circle.fill",
            "checkmark.circle", "arrow.up.forward", "chevron.left", "chevron.right", "square.stack", "pin",
            "pin.fill", "pin.slash", "macwindow", "power", "tray", "checklist", "gearshape", "moon",
            "text.bubble", "seal", "globe", "g.circle.fill", "apple.logo", "circle.fill", "chart.bar",
            "arrow.up.forward.square", "rectangle.portrait.and.arrow.right", "arrow.up", "arrow.down",
            "arrow.forward.circle", "archivebox", "plus.square.on.square", "sparkle"};
        for (const QString &name : design) {
            QVERIFY2(Symbols::contains(name), qPrintable(name));
            const QImage img = Symbols::pixmap(name, 20, Qt::red, 1.0).toImage();
            QVERIFY2(!img.isNull(), qPrintable(name));
            int inked = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    inked += qAlpha(img.pixel(x, y)) > 128;
            QVERIFY2(inked > 10, qPrintable(name));
        }
    }

    void symbolsAreTintedWithTheGivenColour()
    {
        const QImage img = Symbols::pixmap("circle.fill", 20, QColor(0x3A, 0x67, 0x91), 2.0).toImage();
        // 20 pt × 1.2 = 24 px, doubled at a scale of 2 gives 48, so (24, 24) is the centre of the
        // disc.
        QCOMPARE(img.width(), 48); // 20 pt × 1.2 at 2×
        const QColor centre = img.pixelColor(24, 24);
        QCOMPARE(centre.rgb(), QColor(0x3A, 0x67, 0x91).rgb());
        // The check of a filled circle is cut out: the disc shows through nowhere along it.
        const QImage check = Symbols::pixmap("checkmark.circle.fill", 20, Qt::black, 1.0).toImage();
        // At 1× the image is 24 px wide, so (12, 12) is its centre. Alpha below 255 there shows
        // the check is cut out of the disc rather than painted over it.
        QVERIFY(qAlpha(check.pixel(12, 12)) < 255);
    }

    void unknownNamesDrawNothing()
    {
        QVERIFY(!Symbols::contains("not.a.symbol"));
        QVERIFY(Symbols::pixmap("not.a.symbol", 20, Qt::black, 1.0).isNull());
        QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // An unknown name is painted with no check afterwards; the call only has to return.
        Symbols::paint(p, QRectF(0, 0, 20, 20), "not.a.symbol", 12, Qt::black);
    }

    void directionalSymbolsMirrorInRightToLeft()
    {
        // The sidebar symbol's panel line sits on the leading side: left, or right in Arabic.
        const auto [l, r] = inkLeftRight(Symbols::pixmap("sidebar.leading", 30, Qt::black, 1.0).toImage());
        const auto [lm, rm] = inkLeftRight(
            Symbols::pixmap("sidebar.leading", 30, Qt::black, 1.0, Symbols::Weight::Regular, true).toImage());
        QVERIFY(l > r);
        QVERIFY(rm > lm);
        // Equal counts on opposite sides: the mirrored image carries the same ink, only reflected.
        QCOMPARE(l, rm);
        // Chevrons are picked per language by the screens and never mirror.
        QVERIFY(!Symbols::isDirectional("chevron.left"));
        const QImage a = Symbols::pixmap("chevron.left", 30, Qt::black, 1.0).toImage();
        const QImage b
            = Symbols::pixmap("chevron.left", 30, Qt::black, 1.0, Symbols::Weight::Regular, true).toImage();
        // Chevrons are not directional, so the mirrored request must come back pixel for pixel the
        // same.
        QCOMPARE(a, b);
    }

    void heavierWeightsInkMore()
    {
        // Sums alpha over the whole image, so thicker strokes give a larger total. The totals must
        // rise strictly from Regular to Medium to Bold.
        auto ink = [](Symbols::Weight w) {
            const QImage img = Symbols::pixmap("xmark", 24, Qt::black, 1.0, w).toImage();
            qint64 sum = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    sum += qAlpha(img.pixel(x, y));
            return sum;
        };
        QVERIFY(ink(Symbols::Weight::Regular) < ink(Symbols::Weight::Medium));
        QVERIFY(ink(Symbols::Weight::Medium) < ink(Symbols::Weight::Bold));
    }

    void designKeysMapToLinuxKeys_data()
    {
        // glyphs is the design text, keys the expected Linux sequence (empty when the text is only
        // a label or cannot be read), and hint the text shown to the user.
        QTest::addColumn<QString>("glyphs");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("hint");
        QTest::newRow("palette") << "⌘K" << QKeySequence(Qt::CTRL | Qt::Key_K) << "Ctrl+K";
        QTest::newRow("new idea") << "⇧⌘N" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)
                                  << "Ctrl+Shift+N";
        // The design's ⌃⌘ maps to Ctrl+Alt, while ⌥⌘ with an arrow maps to Ctrl+Shift, as the next
        // rows show.
        QTest::newRow("sidebar") << "⌃⌘S" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S) << "Ctrl+Alt+S";
        // Ctrl+Alt+↑/↓ switches workspaces on several desktops: moving an idea takes Ctrl+Shift.
        QTest::newRow("move up") << "⌥⌘↑" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)
                                 << "Ctrl+Shift+↑";
        QTest::newRow("move down") << "⌥⌘↓" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)
                                   << "Ctrl+Shift+↓";
        QTest::newRow("delete idea") << "⌘⌫" << QKeySequence(Qt::CTRL | Qt::Key_Backspace)
                                     << "Ctrl+Backspace";
        QTest::newRow("settings") << "⌘," << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "Ctrl+,";
        QTest::newRow("today") << "⌘1" << QKeySequence(Qt::CTRL | Qt::Key_1) << "Ctrl+1";
        QTest::newRow("post") << "⌘↩" << QKeySequence(Qt::CTRL | Qt::Key_Return) << "Ctrl+Enter";
        QTest::newRow("escape") << "esc" << QKeySequence(Qt::Key_Escape) << "Esc";
        QTest::newRow("return") << "↩" << QKeySequence(Qt::Key_Return) << "Enter";
        QTest::newRow("arrow pair is a label only") << "↑↓" << QKeySequence() << "↑↓";
        QTest::newRow("unknown stays as written") << "⌘☃" << QKeySequence() << "⌘☃";
        QTest::newRow("empty") << "" << QKeySequence() << "";
    }
    void designKeysMapToLinuxKeys()
    {
        QFETCH(QString, glyphs);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, hint);
        QCOMPARE(Shortcuts::sequence(glyphs), keys);
        QCOMPARE(Shortcuts::hint(glyphs), hint);
    }

    void everyDesignKeyIsUnderstood()
    {
        // Every design key must give a non-empty sequence, except the "↑↓" pair, which is only a
        // label.
        for (const QString &k : Shortcuts::designKeys()) {
            if (k == QStringLiteral("↑↓"))
                continue;
            QVERIFY2(!Shortcuts::sequence(k).isEmpty(), qPrintable(k));
        }
    }

    void keyPressesMatchTheirDesignText()
    {
        QVERIFY(Shortcuts::matches(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "⇧⌘N"));
        QVERIFY(!Shortcuts::matches(Qt::Key_N, Qt::ControlModifier, "⇧⌘N"));
        // The keypad Enter, which carries KeypadModifier, still matches the Return in ⌘↩.
        QVERIFY(Shortcuts::matches(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "⌘↩"));
        // An extra Meta modifier is enough to break the match, so matching compares the modifiers
        // exactly.
        QVERIFY(!Shortcuts::matches(Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier, "⌘K"));
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
