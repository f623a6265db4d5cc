// The design tokens' tables: each palette field named once and in order, each colour under one
// name, and lookups by name. What the values draw is checked where they are drawn (Kit/tst_style).
#include <QtTest>

#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "TarnuCore/Tokens.h"

using namespace tarnu;

namespace {

static_assert(paletteField("ink") == &ColorScheme::ink);
static_assert(paletteField("nope") == nullptr);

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

    // Type roles by name: each name once, each the constant it names.
    void typeRolesByName()
    {
        std::set<std::string_view> names;
        for (const TypeRoleEntry &e : kTypeRoles)
            QVERIFY2(names.insert(e.name).second, e.name.data());
        QCOMPARE(kTypeRoles[2].role, TypeScale::display);
        QCOMPARE(kTypeRoles[7].role, TypeScale::label);
    }
};

QTEST_GUILESS_MAIN(TokensTest)
#include "tst_tokens.moc"
