// The design tokens: each palette field named once and in order, each colour under one name, text
// that stays readable on the grounds it is drawn on in both schemes, and a type scale in order.
// What the values draw is checked where they are drawn (Kit/tst_style).
#include <QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "TarnuCore/Tokens.h"

using namespace tarnu;

namespace {

static_assert(paletteField("ink") == &ColorScheme::ink);
static_assert(paletteField("nope") == nullptr);

// The relative luminance of an opaque 0xRRGGBB colour, as contrast ratios are worked out on screens.
double luminance(quint32 rgb)
{
    const auto channel = [](quint32 v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF)
        + 0.0722 * channel(rgb & 0xFF);
}

double contrast(quint32 a, quint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

quint32 ColorScheme::*field(const char *name)
{
    quint32 ColorScheme::*member = paletteField(name);
    if (!member)
        qFatal("no palette field %s", name);
    return member;
}

// Rows "<scheme> <fore> on <ground>" of every pair, in both schemes.
void addPairs(
    std::initializer_list<const char *> fores, std::initializer_list<const char *> grounds, double least)
{
    for (const bool dark : {false, true}) {
        for (const char *fore : fores) {
            for (const char *ground : grounds) {
                const QByteArray name = QByteArray(dark ? "dark " : "light ") + fore + " on " + ground;
                QTest::newRow(name.constData())
                    << dark << QString::fromLatin1(fore) << QString::fromLatin1(ground) << least;
            }
        }
    }
}

} // namespace

class TokensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The name table covers each field exactly once, in declaration order, and every value is an
    // opaque 0xRRGGBB colour: nothing reads the top byte as alpha.
    void fieldTableCoversEveryFieldOnce()
    {
        static_assert(sizeof(ColorScheme) == kPaletteFields.size() * sizeof(quint32));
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
    }

    // One name per colour: two fields with the same light and the same dark value would be two
    // names for one colour, and views would drift apart choosing between them.
    void everyColourHasOneName()
    {
        std::map<std::pair<quint32, quint32>, std::string_view> seen;
        for (const PaletteField &f : kPaletteFields) {
            const auto [it, fresh]
                = seen.emplace(std::pair(Tokens::light.*f.member, Tokens::dark.*f.member), f.name);
            QVERIFY2(fresh,
                qPrintable(QStringLiteral("%1 and %2")
                               .arg(QLatin1String(it->second.data(), qsizetype(it->second.size())),
                                   QLatin1String(f.name.data(), qsizetype(f.name.size())))));
        }
    }

    // Every field is set in both schemes: one left out of a scheme would silently be black. Only
    // a shadow may be black on purpose.
    void everyFieldIsSetInBothSchemes()
    {
        for (const PaletteField &f : kPaletteFields) {
            if (f.member == &ColorScheme::shadow)
                continue;
            QVERIFY2(Tokens::light.*f.member != 0, f.name.data());
            QVERIFY2(Tokens::dark.*f.member != 0, f.name.data());
        }
    }

    // Text stays readable (4.5:1) on every ground it is set on, in both schemes; the borders of
    // controls stand out 3:1.
    void textIsReadableOnItsGrounds_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("fore");
        QTest::addColumn<QString>("ground");
        QTest::addColumn<double>("least");
        const auto pages = {"canvas", "raised", "surface", "fill"};
        addPairs({"ink", "ink2", "inkMuted"}, {"canvas", "raised", "surface", "fill", "fillStrong"}, 4.5);
        addPairs({"accent", "interactiveAccent", "danger", "dangerInk", "successInk", "infoInk", "outcome",
                     "warning"},
            pages, 4.5);
        addPairs({"blockThought", "blockSupport", "blockConcern", "blockQuestion", "blockPoll",
                     "blockProscons", "blockLink", "blockChecklist"},
            pages, 4.5);
        addPairs({"ink"},
            {"accentSoft", "outcomeSoft", "successSoft", "dangerSoft", "warningSoft", "infoSoft"}, 4.5);
        addPairs({"onAccent"}, {"accent", "interactiveAccent", "accentHover", "accentPress"}, 4.5);
        addPairs({"onStrong"}, {"tooltip", "danger", "dangerHover", "dangerPress", "outcome"}, 4.5);
        addPairs({"lineStrong"}, {"canvas", "raised"}, 3.0);
        // The inks of the soft fills, on their own fills.
        for (const bool dark : {false, true}) {
            for (const auto &[fore, ground] : {std::pair {"accentSoftInk", "accentSoft"},
                     {"successInk", "successSoft"}, {"dangerInk", "dangerSoft"}, {"infoInk", "infoSoft"},
                     {"outcome", "outcomeSoft"}, {"warning", "warningSoft"}}) {
                const QByteArray name = QByteArray(dark ? "dark " : "light ") + fore + " on its " + ground;
                QTest::newRow(name.constData())
                    << dark << QString::fromLatin1(fore) << QString::fromLatin1(ground) << 4.5;
            }
        }
    }
    void textIsReadableOnItsGrounds()
    {
        QFETCH(bool, dark);
        QFETCH(QString, fore);
        QFETCH(QString, ground);
        QFETCH(double, least);
        const ColorScheme &scheme = dark ? Tokens::dark : Tokens::light;
        const double ratio = contrast(
            scheme.*field(fore.toLatin1().constData()), scheme.*field(ground.toLatin1().constData()));
        QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // The inks are a ladder, each fainter than the one before, in both schemes; the soft fills are
    // tints of the page, nearer to it than any ink.
    void inksStepDownAndSoftFillsStayNearThePage()
    {
        for (const ColorScheme *scheme : {&Tokens::light, &Tokens::dark}) {
            const quint32 canvas = scheme->canvas;
            double previous = std::numeric_limits<double>::infinity();
            for (const char *ink : {"ink", "ink2", "inkMuted", "inkFaint"}) {
                const double ratio = contrast(scheme->*field(ink), canvas);
                QVERIFY2(ratio < previous, ink);
                previous = ratio;
            }
            for (const char *soft :
                {"accentSoft", "outcomeSoft", "successSoft", "dangerSoft", "warningSoft", "infoSoft"})
                QVERIFY2(contrast(scheme->*field(soft), canvas) < 1.5, soft);
        }
        // The schemes mirror each other: ink darker than the page in light, lighter in dark.
        QVERIFY(luminance(Tokens::light.ink) < luminance(Tokens::light.canvas));
        QVERIFY(luminance(Tokens::dark.ink) > luminance(Tokens::dark.canvas));
    }

    // A pressed or hovered button differs from one at rest and from each other, in both schemes;
    // the danger button's states go further from the page, hover first, as the scheme mirrors.
    void buttonStatesDiffer()
    {
        for (const ColorScheme *scheme : {&Tokens::light, &Tokens::dark}) {
            QVERIFY(scheme->accentHover != scheme->interactiveAccent);
            QVERIFY(scheme->accentPress != scheme->interactiveAccent);
            QVERIFY(scheme->accentPress != scheme->accentHover);
            const double rest = contrast(scheme->danger, scheme->canvas);
            const double hover = contrast(scheme->dangerHover, scheme->canvas);
            const double press = contrast(scheme->dangerPress, scheme->canvas);
            QVERIFY(rest < hover && hover < press);
        }
    }

    // Type roles by name, largest first: each name and each role once, sizes never growing down
    // the scale (on the desktop too), weights among the faces there are, and Arabic given at least
    // the room Latin has between lines.
    void typeScaleIsInOrder()
    {
        std::set<std::string_view> names;
        for (size_t i = 0; i < kTypeRoles.size(); ++i) {
            const TypeRoleEntry &e = kTypeRoles[i];
            QVERIFY2(names.insert(e.name).second, e.name.data());
            for (size_t j = 0; j < i; ++j) {
                QVERIFY2(!(kTypeRoles[j].role == e.role), e.name.data());
                QVERIFY2(kTypeRoles[j].role.size >= e.role.size, e.name.data());
                QVERIFY2(macSize(kTypeRoles[j].role.size) >= macSize(e.role.size), e.name.data());
            }
            QVERIFY2(std::set<int>({400, 700, 800, 900}).count(e.role.weight), e.name.data());
            QVERIFY2(e.role.lineHeight >= 1.0, e.name.data());
            QVERIFY2(e.role.arabicLineHeight >= e.role.lineHeight, e.name.data());
        }
    }
};

QTEST_GUILESS_MAIN(TokensTest)
#include "tst_tokens.moc"
