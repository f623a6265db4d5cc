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
            {"surface", 0xF4F3F1, 0x1C1B1A},
            {"subtleFill", 0xF0EEEC, 0x262423},
            {"borderSubtle", 0x8C8782, 0x7D7873},
            {"textPrimary", 0x1F1C1A, 0xF5F3F1},
            {"textSecondary", 0x4A4542, 0xDDD9D5},
            {"textReadableMuted", 0x68625E, 0xABA59F},
            {"textDecorativeMuted", 0xA19B96, 0x7F7A75},
            {"accent", 0x6B5F58, 0xD2BBAA},
            {"interactiveAccent", 0x3D3632, 0xD2BBAA},
            {"accentContrast", 0xFEF6EE, 0x1F1C1A},
            {"danger", 0xAD4738, 0xE58A76},
            {"success", 0x50745A, 0x84B18D},
            {"info", 0x536B7D, 0x8AA6BD},
            {"warning", 0x82652F, 0xDFC27E},
            {"blockThought", 0x6B4C36, 0xD4B8A8},
            {"blockSupport", 0x4A7040, 0xA6CB94},
            {"blockConcern", 0xA04B3C, 0xE39A8C},
            {"blockQuestion", 0x806418, 0xDDC27B},
            {"blockPoll", 0x3A6791, 0x87B6E6},
            {"blockProscons", 0x66568F, 0xC2A7E6},
            {"blockLink", 0x256B6B, 0x83C8C1},
            {"blockChecklist", 0x4C5660, 0xA8B0B8},
            {"blockHighlight", 0x8E4870, 0xE8A5C8},
            {"gridLine", 0xC9A87C, 0xC9A87C},
            {"canvas", 0xFBFAF9, 0x161514},
            {"raised", 0xFFFFFF, 0x211F1E},
            {"fill", 0xF0EEEC, 0x262423},
            {"fillStrong", 0xE8E6E3, 0x302D2B},
            {"line", 0xE6E3E0, 0x2C2A28},
            {"lineMid", 0xD2CEC9, 0x413D3A},
            {"rule", 0xC9A87C, 0xC9A87C},
            {"lineStrong", 0x8C8782, 0x7D7873},
            {"ink", 0x1F1C1A, 0xF5F3F1},
            {"ink2", 0x4A4542, 0xDDD9D5},
            {"inkMuted", 0x68625E, 0xABA59F},
            {"inkFaint", 0xA19B96, 0x7F7A75},
            {"accentFill", 0x3D3632, 0xD2BBAA},
            {"accentHover", 0x4B433E, 0xDCC9BB},
            {"accentPress", 0x2E2926, 0xC6AD9A},
            {"accentSoft", 0xF3ECE6, 0x2C2622},
            {"accentSoftInk", 0x5E534D, 0xD2BBAA},
            {"onAccent", 0xFEF6EE, 0x1F1C1A},
            {"outcome", 0x8E4870, 0xE8A5C8},
            {"outcomeSoft", 0xF7E6EE, 0x35222D},
            {"outcomeInk", 0x8E4870, 0xE8A5C8},
            {"onOutcome", 0xFBFAF9, 0x1F1C1A},
            {"successInk", 0x50745A, 0x95BB9C},
            {"successSoft", 0xF1F4F2, 0x232622},
            {"dangerInk", 0xAD4738, 0xE9A090},
            {"dangerSoft", 0xF8F0EF, 0x2A2320},
            {"onDanger", 0xFBFAF9, 0x1F1C1A},
            {"dangerHover", 0x9C4234, 0xEBAB9D},
            {"dangerPress", 0x8B3D31, 0xEDB6A9},
            {"warningSoft", 0xF5F3EE, 0x2A2721},
            {"infoInk", 0x536B7D, 0x9EB5C8},
            {"infoSoft", 0xF1F3F5, 0x242525},
            {"shadow", 0x1F1C1A, 0x000000},
            {"scrim", 0x1F1C1A, 0x000000},
            {"gridDot", 0xC9A87C, 0xC9A87C},
            {"logoGust", 0x7D7168, 0x7D7168},
            {"logoEcho", 0x7D7168, 0x7D7168},
            {"tooltip", 0x1F1C1A, 0xFBFAF9},
            {"onTooltip", 0xFBFAF9, 0x1F1C1A},
        };
        // Every colour of both palettes.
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
