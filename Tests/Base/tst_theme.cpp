// Theme colours and overlays, desktop type sizes, font registration and the resources folder.
#include <QtTest>

#include <QFontDatabase>
#include <QRawFont>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "Support/EnvGuard.h"
#include "Support/Paths.h"
#include "Tarnu/Base/Resources.h"
#include "Tarnu/Base/Theme.h"

using namespace tarnu;

namespace {

const QString kFontsDir = (tarnu::testing::sourceDir() + QStringLiteral("/resources/Fonts"));

using test::EnvGuard;

bool copyFont(const QString &from, const QString &to)
{
    return QFile::exists(from) && QFile::copy(from, to);
}

// The relative luminance of an opaque colour, as contrast ratios are worked out on screens.
double luminance(const QColor &c)
{
    const auto channel
        = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` laid over the opaque `under`, as a painter blends it.
QColor over(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
        float(top.greenF() * a + under.greenF() * (1 - a)), float(top.blueF() * a + under.blueF() * (1 - a)));
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void macSizeMapsDesignSizes_data()
    {
        QTest::addColumn<double>("design");
        QTest::addColumn<double>("desktop");
        const struct {
            const char *name;
            double design, desktop;
        } rows[] = {
            {"100 scales", 100, 70},
            {"displayXl 64", 64, 44.8},
            {"jump at 60", 60, 42},
            {"just below 60", 59.9, 32},
            {"displayLg 48", 48, 32},
            {"display 44", 44, 32},
            {"40", 40, 32},
            {"just below 40", 39.99, 21},
            {"titleLg 26", 26, 21},
            {"24", 24, 21},
            {"title 20", 20, 17},
            {"19", 19, 17},
            {"bodyLg 17", 17, 15},
            {"16", 16, 15},
            {"body 15", 15, 14},
            {"14", 14, 14},
            {"caption 13", 13, 12.5},
            {"just below 13", 12.99, 11.5},
            {"overline 12", 12, 11.5},
            {"0", 0, 11.5},
            {"negative", -8, 11.5},
            {"not a number", std::numeric_limits<double>::quiet_NaN(), 11.5},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.design << r.desktop;
    }
    void macSizeMapsDesignSizes()
    {
        QFETCH(double, design);
        QFETCH(double, desktop);
        QCOMPARE(macSize(design), desktop);
    }

    // The desktop sizes keep the type scale's order: no role comes out larger than one above it.
    void typeScaleKeepsItsOrderOnTheDesktop()
    {
        for (size_t i = 1; i < kTypeRoles.size(); ++i)
            QVERIFY2(macSize(kTypeRoles[i - 1].role.size) >= macSize(kTypeRoles[i].role.size),
                kTypeRoles[i].name.data());
    }

    // Every palette colour, in both schemes, is handed out opaque and as it is written.
    void blockIsTheOpaquePaletteColour()
    {
        QCOMPARE(Colors::rgb(0x010203), QColor(1, 2, 3));
        for (const ColorScheme *scheme : {&Tokens::light, &Tokens::dark}) {
            const Colors colors {*scheme};
            for (const PaletteField &f : kPaletteFields) {
                const QColor c = colors.block(f.member);
                QCOMPARE(c.spec(), QColor::Rgb);
                QCOMPARE(c.alpha(), 255);
                QCOMPARE(c.rgb() & 0xFFFFFFu, scheme->*f.member);
            }
        }
    }

    // Hover, press and selection tint what is under them without hiding it: translucent, seen on
    // every ground (press more than hover), and text stays readable through them.
    void overlaysTintWithoutHidingText_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("ground");
        for (const bool dark : {false, true}) {
            for (const char *ground : {"canvas", "raised", "surface", "fill"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light", ground)))
                    << dark << QString::fromLatin1(ground);
        }
    }
    void overlaysTintWithoutHidingText()
    {
        QFETCH(bool, dark);
        QFETCH(QString, ground);
        const Colors colors {dark ? Tokens::dark : Tokens::light};
        QCOMPARE(colors.isDark(), dark);
        const QColor under = colors.block(paletteField(ground.toStdString()));
        const auto seen = [&](const QColor &overlay) { return contrast(over(overlay, under), under); };
        for (const QColor &overlay : {colors.hover(), colors.press(), colors.selection()}) {
            QVERIFY(overlay.alphaF() > 0 && overlay.alphaF() < 1);
            for (auto ink : {&ColorScheme::ink, &ColorScheme::ink2}) {
                const double ratio = contrast(colors.block(ink), over(overlay, under));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
            }
        }
        QVERIFY2(seen(colors.hover()) >= 1.05, qPrintable(QString::number(seen(colors.hover()))));
        QVERIFY(seen(colors.press()) > seen(colors.hover()));
        QVERIFY2(seen(colors.selection()) >= 1.1, qPrintable(QString::number(seen(colors.selection()))));
    }

    // Darkness is decided by the canvas alone: a dark-looking custom palette with another canvas
    // keeps the light opacities, and a light palette carrying the dark canvas gets the dark ones.
    void darkTestLooksOnlyAtCanvas()
    {
        ColorScheme custom = Tokens::dark;
        custom.canvas = 0x161515;
        const Colors almostDark {custom};
        QVERIFY(!almostDark.isDark());
        QVERIFY(std::abs(almostDark.hover().alphaF() - 0.045) < 1e-4);
        QCOMPARE(almostDark.hover().rgb() & 0xFFFFFFu, 0xF5F3F1u);

        ColorScheme lightWithDarkCanvas = Tokens::light;
        lightWithDarkCanvas.canvas = Tokens::dark.canvas;
        QVERIFY(Colors {lightWithDarkCanvas}.isDark());
        QVERIFY(std::abs(Colors {lightWithDarkCanvas}.selection().alphaF() - 0.20) < 1e-4);
    }

    // Every surface a focus ring is drawn on, in both palettes: the page and the sidebar, cards,
    // sheets and the palette, fields, chips and soft fills, and rows that are selected, hovered
    // or pressed on any of them. A ring must stand out at least 3:1 from each.
    void focusRingStandsOutFromEverySurface_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("overlay");
        const QStringList surfaces {"canvas", "raised", "surface", "fill", "fillStrong", "accentSoft",
            "outcomeSoft", "successSoft", "dangerSoft", "warningSoft", "infoSoft"};
        for (const bool dark : {false, true}) {
            for (const QString &surface : surfaces) {
                for (const char *overlay : {"", "selection", "hover", "press"}) {
                    const QString name = QStringLiteral("%1 %2 %3")
                                             .arg(dark ? "dark" : "light", surface, QLatin1String(overlay))
                                             .trimmed();
                    QTest::newRow(qPrintable(name)) << dark << surface << QString::fromLatin1(overlay);
                }
            }
        }
    }
    void focusRingStandsOutFromEverySurface()
    {
        QFETCH(bool, dark);
        QFETCH(QString, surface);
        QFETCH(QString, overlay);
        const Colors colors {dark ? Tokens::dark : Tokens::light};
        const auto member = paletteField(surface.toStdString());
        QVERIFY(member);
        QColor ground = colors.block(member);
        if (overlay == u"selection")
            ground = over(colors.selection(), ground);
        else if (overlay == u"hover")
            ground = over(colors.hover(), ground);
        else if (overlay == u"press")
            ground = over(colors.press(), ground);
        const QColor ring = over(colors.focus(), ground);
        const double ratio = contrast(ring, ground);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    void defaultColorsAreLight()
    {
        QCOMPARE(Colors {}.p, Tokens::light);
        QVERIFY(!Colors {}.isDark());
    }

    void sharedThemeSwitchesPalette()
    {
        Theme *theme = Theme::shared();
        QCOMPARE(theme, Theme::shared());
        QVERIFY(!theme->isDark());
        QCOMPARE(theme->colors().p, Tokens::light);
        const quint64 before = theme->version();

        QSignalSpy spy(theme, &Theme::changed);
        theme->setDark(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(theme->isDark());
        QCOMPARE(theme->colors().p, Tokens::dark);
        QCOMPARE(theme->version(), before + 1);

        theme->setDark(true); // unchanged: no repaint, no version bump
        QCOMPARE(spy.count(), 1);
        QCOMPARE(theme->version(), before + 1);

        QVERIFY(theme->setProperty("dark", false));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(theme->colors().p, Tokens::light);
        QCOMPARE(theme->property("version").toULongLong(), before + 2);
    }

    void faceNamesMapToWeights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("weight");
        QTest::newRow("regular") << "Zain-Regular" << 400;
        QTest::newRow("bold") << "Zain-Bold" << 700;
        QTest::newRow("extra bold") << "Zain-ExtraBold" << 800;
        QTest::newRow("black") << "Zain-Black" << 900;
        QTest::newRow("case matters") << "zain-bold" << 0;
        QTest::newRow("family only") << "Zain" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void faceNamesMapToWeights()
    {
        QFETCH(QString, name);
        QFETCH(int, weight);
        QCOMPARE(Fonts::weightOf(name), weight);
        const QFont font = Fonts::face(name, 15);
        QCOMPARE(font.pixelSize(), 15);
        if (weight) {
            QCOMPARE(font.families(), QStringList {QStringLiteral("Zain")});
            QCOMPARE(font.weight(), QFont::Weight(weight));
        } else {
            QCOMPARE(font.families(), QStringList {name});
        }
    }

    void faceSizesInPixels()
    {
        QCOMPARE(Fonts::face(u"Zain-Bold", 13).pixelSize(), 13);
        const QFont fractional = Fonts::face(u"Zain-Regular", 12.5);
        // Qt 6.4 draws whole pixel sizes only; the fractional size must land on a neighbour,
        // not on a point-sized face 4/3 as large.
        QVERIFY(std::abs(QRawFont::fromFont(fractional).pixelSize() - 12.5) <= 0.5);
        QCOMPARE(QRawFont::fromFont(Fonts::face(u"Zain-Black", 44.8)).pixelSize(), 45.0);
        QFont nonsense;
        Fonts::setPixelSize(nonsense, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(nonsense.pixelSize(), 1);
    }

    // A folder with a lower-case ".ttf", the same kind of file with ".TTF", and a text file:
    // only the first registers, although the second is a font Qt would accept.
    void registersOnlyLowerCaseTtf()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY2(copyFont(kFontsDir + "/zain-regular.ttf", dir.filePath("one.ttf")), "run scripts/setup");
        QVERIFY(copyFont(kFontsDir + "/zain-bold.ttf", dir.filePath("two.TTF")));
        QFile text(dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a font");
        text.close();
        QVERIFY(copyFont(kFontsDir + "/zain-black.ttf", dir.filePath("three.otf")));

        QCOMPARE(Fonts::registerFonts(dir.path()), QStringList {QStringLiteral("one.ttf")});
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Zain")));
        QVERIFY(QFontDatabase::addApplicationFont(dir.filePath("two.TTF")) >= 0);
    }

    void brokenTtfIsSkippedQuietly()
    {
        QTemporaryDir dir;
        QFile bad(dir.filePath("broken.ttf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("definitely not a TrueType file");
        bad.close();
        QVERIFY(copyFont(kFontsDir + "/zain-regular.ttf", dir.filePath("good.ttf")));
        QVERIFY(QDir().mkdir(dir.filePath("folder.ttf")));
        QCOMPARE(Fonts::registerFonts(dir.path()), QStringList {QStringLiteral("good.ttf")});
        QCOMPARE(Fonts::registerFonts(dir.filePath("missing")), QStringList());
    }

    void resourcesFolderFromEnvironment()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Fonts")));
        {
            EnvGuard env("TARNU_RESOURCES", dir.path().toUtf8());
            QCOMPARE(Resources::dir(), QDir(dir.path()).absolutePath());
            QCOMPARE(Resources::path(u"copy/en.json"), QDir(dir.path()).absolutePath() + "/copy/en.json");
            Fonts::registerFonts(); // an empty Fonts folder: nothing happens
        }
        {
            EnvGuard env("TARNU_RESOURCES", dir.filePath("nowhere").toUtf8());
            QCOMPARE(Resources::dir(), QString());
            QCOMPARE(Resources::path(u"copy/en.json"), QString());
            Fonts::registerFonts(); // no resources folder: nothing happens
        }
    }
};

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
