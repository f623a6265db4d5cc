// The design tokens: palette values, avatar colours, radii, durations and the type scale.
#include <QtTest>

#include <set>
#include <string_view>

#include "TarnuCore/Tokens.generated.h"

using namespace tarnu;

namespace {

// Compile-time checks: the tables are usable in constant expressions.
static_assert(Tokens::light.canvas == 0xFBFAF9);
static_assert(Tokens::dark.canvas == 0x161514);
static_assert(paletteField("ink") == &ColorScheme::ink);
static_assert(paletteField("nope") == nullptr);

QString hex(quint32 v)
{
    return QStringLiteral("0x%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TokensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paletteValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("light");
        QTest::addColumn<uint>("dark");
        const struct {
            const char *name;
            uint light, dark;
        } rows[] = {
            {"baseBg", 0xFBFAF9, 0x161514},
            {"borderSubtle", 0x8C8782, 0x7D7873},
            {"textDecorativeMuted", 0xA19B96, 0x7F7A75},
            {"accent", 0x6B5F58, 0xD2BBAA},
            {"interactiveAccent", 0x3D3632, 0xD2BBAA},
            {"warning", 0x82652F, 0xDFC27E},
            {"blockProscons", 0x66568F, 0xC2A7E6},
            {"gridLine", 0xC9A87C, 0xC9A87C},
            {"canvas", 0xFBFAF9, 0x161514},
            {"raised", 0xFFFFFF, 0x211F1E},
            {"lineMid", 0xD2CEC9, 0x413D3A},
            {"ink", 0x1F1C1A, 0xF5F3F1},
            {"ink2", 0x4A4542, 0xDDD9D5},
            {"accentSoft", 0xF3ECE6, 0x2C2622},
            {"outcomeSoft", 0xF7E6EE, 0x35222D},
            {"successInk", 0x50745A, 0x95BB9C},
            {"dangerPress", 0x8B3D31, 0xEDB6A9},
            {"infoSoft", 0xF1F3F5, 0x242525},
            {"shadow", 0x1F1C1A, 0x000000},
            {"scrim", 0x1F1C1A, 0x000000},
            {"logoGust", 0x7D7168, 0x7D7168},
            {"logoEcho", 0x7D7168, 0x7D7168},
            {"rule", 0xC9A87C, 0xC9A87C},
            {"gridDot", 0xC9A87C, 0xC9A87C},
            {"tooltip", 0x1F1C1A, 0xFBFAF9},
            {"onTooltip", 0xFBFAF9, 0x1F1C1A},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.light << r.dark;
    }
    void paletteValues()
    {
        QFETCH(QString, name);
        QFETCH(uint, light);
        QFETCH(uint, dark);
        const QByteArray key = name.toLatin1();
        const auto member = paletteField(std::string_view(key.constData(), size_t(key.size())));
        QVERIFY(member);
        QCOMPARE(hex(Tokens::light.*member), hex(light));
        QCOMPARE(hex(Tokens::dark.*member), hex(dark));
    }

    // The name table covers each field exactly once, in declaration order, and every value is an
    // opaque 0xRRGGBB colour: nothing reads the top byte as alpha.
    void fieldTableCoversEveryFieldOnce()
    {
        static_assert(sizeof(ColorScheme) == 64 * sizeof(quint32));
        std::set<std::string_view> names;
        std::set<size_t> offsets;
        const ColorScheme probe {};
        size_t previous = 0;
        for (size_t i = 0; i < kPaletteFields.size(); ++i) {
            const PaletteField &f = kPaletteFields[i];
            QVERIFY(!f.name.empty());
            QVERIFY2(names.insert(f.name).second, f.name.data());
            const size_t offset = size_t(
                reinterpret_cast<const char *>(&(probe.*f.member)) - reinterpret_cast<const char *>(&probe));
            QVERIFY(offsets.insert(offset).second);
            if (i > 0)
                QVERIFY2(offset > previous, f.name.data());
            previous = offset;
            QCOMPARE(paletteField(f.name), f.member);
            QVERIFY2((Tokens::light.*f.member & 0xFF000000u) == 0, f.name.data());
            QVERIFY2((Tokens::dark.*f.member & 0xFF000000u) == 0, f.name.data());
        }
        QCOMPARE(names.size(), size_t(64));
        QCOMPARE(kPaletteFields.front().name, std::string_view("baseBg"));
        QCOMPARE(kPaletteFields.back().name, std::string_view("onTooltip"));
    }

    void palettesDifferInCanvas() { QVERIFY(Tokens::light.canvas != Tokens::dark.canvas); }

    void presenceColours()
    {
        QCOMPARE(Tokens::presence.size(), size_t(10));
        QCOMPARE(hex(Tokens::presence[0]), hex(0xAC5A41));
        QCOMPARE(hex(Tokens::presence[5]), hex(0x387C73));
        QCOMPARE(hex(Tokens::presence[8]), hex(0x63718E));
        QCOMPARE(hex(Tokens::presence[9]), hex(0x7F6E5C));
        QCOMPARE(hex(Tokens::presenceDarkForeground), hex(0x1B1815));
        QCOMPARE(hex(Tokens::presenceLightForeground), hex(0xFFFAF5));
    }

    void radiiAndMotion()
    {
        QCOMPARE(Tokens::Radius::xs, 4.0);
        QCOMPARE(Tokens::Radius::sm, 6.0);
        QCOMPARE(Tokens::Radius::md, 9.0);
        QCOMPARE(Tokens::Radius::lg, 12.0);
        QCOMPARE(Tokens::Radius::xl, 16.0);
        QCOMPARE(Tokens::Radius::frame, 22.0);
        QCOMPARE(Tokens::Radius::room, 28.0);
        QCOMPARE(Tokens::Motion::instant, 0.09);
        QCOMPARE(Tokens::Motion::fast, 0.14);
        QCOMPARE(Tokens::Motion::base, 0.22);
        QCOMPARE(Tokens::Motion::slow, 0.32);
    }

    void typeScale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<double>("arabicLineHeight");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("tracking");
        QTest::newRow("displayXl") << "displayXl" << 64.0 << 1.0 << 1.0 << 900 << -0.02;
        QTest::newRow("displayLg") << "displayLg" << 48.0 << 1.05 << 1.05 << 900 << -0.015;
        QTest::newRow("display") << "display" << 44.0 << 1.09 << 1.2 << 900 << -0.012;
        QTest::newRow("titleLg") << "titleLg" << 26.0 << 1.2 << 1.2 << 800 << 0.0;
        QTest::newRow("title") << "title" << 20.0 << 1.3 << 1.3 << 700 << 0.0;
        QTest::newRow("bodyLg") << "bodyLg" << 17.0 << 1.6 << 1.7 << 400 << 0.0;
        QTest::newRow("body") << "body" << 15.0 << 1.55 << 1.65 << 400 << 0.0;
        QTest::newRow("label") << "label" << 15.0 << 1.3 << 1.4 << 700 << 0.0;
        QTest::newRow("caption") << "caption" << 13.0 << 1.4 << 1.5 << 400 << 0.0;
        QTest::newRow("overline") << "overline" << 12.0 << 1.2 << 1.2 << 700 << 0.06;
    }
    void typeScale()
    {
        QFETCH(QString, name);
        QFETCH(double, size);
        QFETCH(double, lineHeight);
        QFETCH(double, arabicLineHeight);
        QFETCH(int, weight);
        QFETCH(double, tracking);
        const TypeRoleEntry *entry = nullptr;
        for (const TypeRoleEntry &e : kTypeRoles) {
            if (QLatin1String(e.name.data(), qsizetype(e.name.size())) == name)
                entry = &e;
        }
        QVERIFY(entry);
        QCOMPARE(entry->role.size, size);
        QCOMPARE(entry->role.lineHeight, lineHeight);
        QCOMPARE(entry->role.arabicLineHeight, arabicLineHeight);
        QCOMPARE(entry->role.weight, weight);
        QCOMPARE(entry->role.tracking, tracking);
    }
    void typeScaleNamesMatchTheirConstants()
    {
        QCOMPARE(kTypeRoles.size(), size_t(10));
        QCOMPARE(kTypeRoles[2].role, TypeScale::display);
        QCOMPARE(kTypeRoles[7].role, TypeScale::label);
        QCOMPARE(TypeScale::overline.tracking, 0.06);
    }
};

QTEST_GUILESS_MAIN(TokensTest)
#include "tst_tokens.moc"
