// What the kit costs per frame: shadows, symbols, text layout and the motion driver's frame.
#include <QtTest>

#include <QImage>
#include <QPainter>

#include "Bench/BenchFonts.h"
#include "Support/SteppedClock.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Motion/SpringMath.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Paint/Shapes.h"

using namespace tarnu;

// Times the kit's per-frame work with QtTest, one QBENCHMARK per slot. Most slots call the
// measured function once before the loop, so the loop measures the cached or already set-up path.
// shadowFirstRender instead clears the shadow cache on each iteration to time an uncached render.
// The shadow and text slots step a width on each iteration, so every call asks for a different
// size.
class KitBench : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the bench fonts once, before any slot runs, so text and symbol timings use the
    // same fonts.
    void initTestCase() { bench::registerFonts(); }

    // A card's shadow once cached, at a size that changes every frame (a window being resized).
    void shadowWhileResizing_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("whole shadow") << false;
        // The same resize loop runs twice, once with coveredByShape off and once with it on.
        QTest::newRow("under an opaque card") << true;
    }
    void shadowWhileResizing()
    {
        QFETCH(bool, covered);
        QImage canvas(1400, 1000, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&canvas);
        Paint::ShadowSpec spec {QColor(0, 0, 0, 60), 24, {0, 12}, 16};
        spec.coveredByShape = covered;
        // Starts at 400 and steps by one up to 1000, then wraps back to 400: 601 widths per cycle.
        int w = 400;
        Paint::drawShadow(p, QRectF(100, 100, w, 600), spec); // the one render, and the painter's set-up
        QBENCHMARK
        {
            Paint::drawShadow(p, QRectF(100, 100, w, 600), spec);
            w = w == 1000 ? 400 : w + 1;
        }
    }

    void shadowFirstRender()
    {
        const Paint::ShadowSpec spec {QColor(0, 0, 0, 60), 24, {0, 12}, 16};
        QBENCHMARK
        {
            Paint::clearShadowCache();
            Paint::shadowPixmap(QSizeF(120, 120), spec, 2.0);
        }
    }

    void continuousRectPath()
    {
        QBENCHMARK
        {
            const QPainterPath path = Paint::continuousRect(QRectF(0, 0, 760, 120), 16);
            Q_UNUSED(path);
        }
    }

    void tintedSymbolFromCache()
    {
        // Warms the cache so the loop below measures only the cached lookup.
        Symbols::pixmap(QStringLiteral("magnifyingglass"), 13, Qt::black, 2.0);
        QBENCHMARK
        {
            Symbols::pixmap(QStringLiteral("magnifyingglass"), 13, Qt::black, 2.0);
        }
    }

    void paragraphHeightForWidth()
    {
        Txt t(QStringLiteral(
                  "A longer paragraph in the body role wraps at word boundaries and keeps the line spacing "
                  "of its role, so that reading stays calm in both languages."),
            Style::body);
        // Walks 300 to 700 and wraps: 401 widths per cycle.
        int w = 300;
        QBENCHMARK
        {
            t.heightForWidth(w);
            w = w == 700 ? 300 : w + 1;
        }
    }

    // One frame of the driver with a hundred springs in flight.
    void frameWithAHundredSprings()
    {
        Stepping::stepMotion(true);
        std::vector<std::unique_ptr<Spring>> springs;
        for (int i = 0; i < 100; ++i) {
            springs.push_back(std::make_unique<Spring>(0));
            // Each spring has its own target, 100 to 199. Each measured frame advances the driver
            // by only 1e-6, so the springs barely move from frame to frame.
            springs.back()->animate(100 + i);
        }
        QBENCHMARK
        {
            Stepping::advanceMotion(1e-6);
        }
    }
};

QTEST_MAIN(KitBench)
#include "bench_kit.moc"
