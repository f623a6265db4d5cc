// The constants of the visual language: two palettes of 64 named colours, the avatar colours,
// corner radii, animation durations and the type scale. Plain data, readable from any thread.
#pragma once

#include <QtGlobal>

#include <array>
#include <string_view>

namespace tarnu {

// One colour scheme. Every field is an opaque 0xRRGGBB value (top byte 0); transparency is only
// ever added on top, by the overlays of Colors or a view's own opacity. Several names share a
// value on purpose (ink and textPrimary, canvas and baseBg): views use the name their design gives.
struct ColorScheme {
    // Holds the same value as canvas in both schemes (light 0xFBFAF9, dark 0x161514), so changing
    // one without the other splits backgrounds that match today.
    quint32 baseBg;
    quint32 surface;
    quint32 subtleFill;
    quint32 borderSubtle;
    // Equals ink in both schemes, just as textSecondary equals ink2, textReadableMuted equals
    // inkMuted and textDecorativeMuted equals inkFaint.
    quint32 textPrimary;
    quint32 textSecondary;
    quint32 textReadableMuted;
    quint32 textDecorativeMuted;
    quint32 accent;
    // Equals accentFill in both schemes; in dark it also equals accent (0xD2BBAA), while in light
    // accent is the lighter 0x6B5F58.
    quint32 interactiveAccent;
    quint32 accentContrast;
    // Matches dangerInk in light, but in dark danger is 0xE58A76 and dangerInk 0xE9A090;
    // success/successInk and info/infoInk split the same way, so these pairs cannot be swapped.
    quint32 danger;
    quint32 success;
    quint32 info;
    quint32 warning;
    quint32 blockThought;
    quint32 blockSupport;
    quint32 blockConcern;
    quint32 blockQuestion;
    quint32 blockPoll;
    quint32 blockProscons;
    quint32 blockLink;
    quint32 blockChecklist;
    quint32 blockHighlight;
    // gridLine, rule and gridDot hold 0xC9A87C in both schemes.
    quint32 gridLine;
    quint32 canvas;
    quint32 raised;
    quint32 fill;
    quint32 fillStrong;
    quint32 line;
    quint32 lineMid;
    quint32 rule;
    quint32 lineStrong;
    quint32 ink;
    quint32 ink2;
    quint32 inkMuted;
    quint32 inkFaint;
    quint32 accentFill;
    quint32 accentHover;
    quint32 accentPress;
    quint32 accentSoft;
    quint32 accentSoftInk;
    quint32 onAccent;
    // outcome, outcomeInk and blockHighlight share one value per scheme (light 0x8E4870, dark
    // 0xE8A5C8).
    quint32 outcome;
    quint32 outcomeSoft;
    quint32 outcomeInk;
    // onOutcome, onDanger and onTooltip hold the same value per scheme: 0xFBFAF9 in light,
    // 0x1F1C1A in dark.
    quint32 onOutcome;
    quint32 successInk;
    quint32 successSoft;
    quint32 dangerInk;
    quint32 dangerSoft;
    quint32 onDanger;
    quint32 dangerHover;
    quint32 dangerPress;
    quint32 warningSoft;
    quint32 infoInk;
    quint32 infoSoft;
    // shadow and scrim share a value; in dark both are 0x000000.
    quint32 shadow;
    quint32 scrim;
    quint32 gridDot;
    // logoGust and logoEcho hold 0x7D7168 in light and dark alike.
    quint32 logoGust;
    quint32 logoEcho;
    quint32 tooltip;
    quint32 onTooltip;

    // The defaulted comparison checks all 64 fields member by member, and being constexpr it can
    // compare two schemes at compile time.
    friend constexpr bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

// One text role. Sizes are design points; macSize() maps them to desktop sizes.
struct TypeRole {
    double size; // font size in design points
    // A height in points is size times this factor: body gives 15 × 1.55 = 23.25.
    double lineHeight; // line height as a multiple of the size, Latin text
    // Across the scale this factor is never below the Latin one: body gives 15 × 1.65 = 24.75
    // against 23.25.
    double arabicLineHeight; // line height as a multiple of the size, Arabic text
    int weight; // 400 regular, 700 bold, 800 extra bold, 900 black
    // Points come from size times tracking: displayXl gives 64 × −0.02 = −1.28, overline 12 × 0.06
    // = 0.72.
    double tracking; // letter spacing in ems; negative tightens

    // Compares the doubles exactly, so a role whose fields are computed rather than copied may not
    // compare equal.
    friend constexpr bool operator==(const TypeRole &, const TypeRole &) = default;
};

namespace Tokens {

// In this scheme raised is pure white (0xFFFFFF) and ink the darkest text, 0x1F1C1A, which
// tooltip, shadow and scrim share.
inline constexpr ColorScheme light {
    .baseBg = 0xFBFAF9,
    .surface = 0xF4F3F1,
    .subtleFill = 0xF0EEEC,
    .borderSubtle = 0x8C8782,
    .textPrimary = 0x1F1C1A,
    .textSecondary = 0x4A4542,
    .textReadableMuted = 0x68625E,
    .textDecorativeMuted = 0xA19B96,
    .accent = 0x6B5F58,
    .interactiveAccent = 0x3D3632,
    .accentContrast = 0xFEF6EE,
    .danger = 0xAD4738,
    .success = 0x50745A,
    .info = 0x536B7D,
    .warning = 0x82652F,
    .blockThought = 0x6B4C36,
    .blockSupport = 0x4A7040,
    .blockConcern = 0xA04B3C,
    .blockQuestion = 0x806418,
    .blockPoll = 0x3A6791,
    .blockProscons = 0x66568F,
    .blockLink = 0x256B6B,
    .blockChecklist = 0x4C5660,
    .blockHighlight = 0x8E4870,
    .gridLine = 0xC9A87C,
    .canvas = 0xFBFAF9,
    .raised = 0xFFFFFF,
    .fill = 0xF0EEEC,
    .fillStrong = 0xE8E6E3,
    .line = 0xE6E3E0,
    .lineMid = 0xD2CEC9,
    .rule = 0xC9A87C,
    .lineStrong = 0x8C8782,
    .ink = 0x1F1C1A,
    .ink2 = 0x4A4542,
    .inkMuted = 0x68625E,
    .inkFaint = 0xA19B96,
    .accentFill = 0x3D3632,
    .accentHover = 0x4B433E,
    .accentPress = 0x2E2926,
    .accentSoft = 0xF3ECE6,
    .accentSoftInk = 0x5E534D,
    .onAccent = 0xFEF6EE,
    .outcome = 0x8E4870,
    .outcomeSoft = 0xF7E6EE,
    .outcomeInk = 0x8E4870,
    .onOutcome = 0xFBFAF9,
    .successInk = 0x50745A,
    .successSoft = 0xF1F4F2,
    .dangerInk = 0xAD4738,
    .dangerSoft = 0xF8F0EF,
    .onDanger = 0xFBFAF9,
    .dangerHover = 0x9C4234,
    .dangerPress = 0x8B3D31,
    .warningSoft = 0xF5F3EE,
    .infoInk = 0x536B7D,
    .infoSoft = 0xF1F3F5,
    .shadow = 0x1F1C1A,
    .scrim = 0x1F1C1A,
    .gridDot = 0xC9A87C,
    .logoGust = 0x7D7168,
    .logoEcho = 0x7D7168,
    .tooltip = 0x1F1C1A,
    .onTooltip = 0xFBFAF9,
};

// tooltip and onTooltip swap places relative to light, so a tooltip is a light box with dark text
// here.
inline constexpr ColorScheme dark {
    .baseBg = 0x161514,
    .surface = 0x1C1B1A,
    .subtleFill = 0x262423,
    .borderSubtle = 0x7D7873,
    .textPrimary = 0xF5F3F1,
    .textSecondary = 0xDDD9D5,
    .textReadableMuted = 0xABA59F,
    .textDecorativeMuted = 0x7F7A75,
    .accent = 0xD2BBAA,
    .interactiveAccent = 0xD2BBAA,
    .accentContrast = 0x1F1C1A,
    .danger = 0xE58A76,
    .success = 0x84B18D,
    .info = 0x8AA6BD,
    .warning = 0xDFC27E,
    .blockThought = 0xD4B8A8,
    .blockSupport = 0xA6CB94,
    .blockConcern = 0xE39A8C,
    .blockQuestion = 0xDDC27B,
    .blockPoll = 0x87B6E6,
    .blockProscons = 0xC2A7E6,
    .blockLink = 0x83C8C1,
    .blockChecklist = 0xA8B0B8,
    .blockHighlight = 0xE8A5C8,
    .gridLine = 0xC9A87C,
    .canvas = 0x161514,
    .raised = 0x211F1E,
    .fill = 0x262423,
    .fillStrong = 0x302D2B,
    .line = 0x2C2A28,
    .lineMid = 0x413D3A,
    .rule = 0xC9A87C,
    .lineStrong = 0x7D7873,
    .ink = 0xF5F3F1,
    .ink2 = 0xDDD9D5,
    .inkMuted = 0xABA59F,
    .inkFaint = 0x7F7A75,
    .accentFill = 0xD2BBAA,
    .accentHover = 0xDCC9BB,
    .accentPress = 0xC6AD9A,
    .accentSoft = 0x2C2622,
    .accentSoftInk = 0xD2BBAA,
    .onAccent = 0x1F1C1A,
    .outcome = 0xE8A5C8,
    .outcomeSoft = 0x35222D,
    .outcomeInk = 0xE8A5C8,
    .onOutcome = 0x1F1C1A,
    .successInk = 0x95BB9C,
    .successSoft = 0x232622,
    .dangerInk = 0xE9A090,
    .dangerSoft = 0x2A2320,
    .onDanger = 0x1F1C1A,
    .dangerHover = 0xEBAB9D,
    .dangerPress = 0xEDB6A9,
    .warningSoft = 0x2A2721,
    .infoInk = 0x9EB5C8,
    .infoSoft = 0x242525,
    .shadow = 0x000000,
    .scrim = 0x000000,
    .gridDot = 0xC9A87C,
    .logoGust = 0x7D7168,
    .logoEcho = 0x7D7168,
    .tooltip = 0xFBFAF9,
    .onTooltip = 0x1F1C1A,
};

// Avatar colours, indexed by Presence::color(name).
inline constexpr std::array<quint32, 10> presence {
    0xAC5A41,
    0x4E7A59,
    0x4C749D,
    0x8D6B29,
    0x7F65A3,
    0x387C73,
    0xA06235,
    0x6D7539,
    0x63718E,
    0x7F6E5C,
};
// One of these two sits on an avatar background from presence; which one is chosen is left to the
// caller.
inline constexpr quint32 presenceDarkForeground = 0x1B1815;
inline constexpr quint32 presenceLightForeground = 0xFFFAF5;

// Corner radii in points.
namespace Radius {
// The radii grow from 4 to 28 points in this order.
inline constexpr double xs = 4;
inline constexpr double sm = 6;
inline constexpr double md = 9;
inline constexpr double lg = 12;
inline constexpr double xl = 16;
inline constexpr double frame = 22;
inline constexpr double room = 28;
} // namespace Radius

// Animation durations in seconds.
namespace Motion {
// In milliseconds these are 90, 140, 220 and 320; a timer that takes milliseconds needs each
// multiplied by 1000.
inline constexpr double instant = 0.09;
inline constexpr double fast = 0.14;
inline constexpr double base = 0.22;
inline constexpr double slow = 0.32;
} // namespace Motion

} // namespace Tokens

namespace TypeScale {
// Each row reads size, Latin line height, Arabic line height, weight, tracking, in the order of
// TypeRole's fields.
inline constexpr TypeRole displayXl {64.0, 1.0, 1.0, 900, -0.02};
inline constexpr TypeRole displayLg {48.0, 1.05, 1.05, 900, -0.015};
inline constexpr TypeRole display {44.0, 1.09, 1.2, 900, -0.012};
inline constexpr TypeRole titleLg {26.0, 1.2, 1.2, 800, 0.0};
inline constexpr TypeRole title {20.0, 1.3, 1.3, 700, 0.0};
inline constexpr TypeRole bodyLg {17.0, 1.6, 1.7, 400, 0.0};
// body and label share size 15 and differ in weight (400 against 700) and line heights.
inline constexpr TypeRole body {15.0, 1.55, 1.65, 400, 0.0};
inline constexpr TypeRole label {15.0, 1.3, 1.4, 700, 0.0};
inline constexpr TypeRole caption {13.0, 1.4, 1.5, 400, 0.0};
inline constexpr TypeRole overline {12.0, 1.2, 1.2, 700, 0.06};
} // namespace TypeScale

// Every palette field by name, in declaration order, so that tools and tests can walk them all.
struct PaletteField {
    // The field's name as written in ColorScheme, matched exactly by paletteField().
    std::string_view name;
    // Reads a field from either scheme: Tokens::light.*member or Tokens::dark.*member.
    quint32 ColorScheme::*member;
};

// The size 64 must track ColorScheme: more entries fail to compile, but fewer leave trailing
// entries value-initialized with a null member. Example: entry 33 is {"ink", &ColorScheme::ink},
// so Tokens::dark.*kPaletteFields[33].member is 0xF5F3F1.
inline constexpr std::array<PaletteField, 64> kPaletteFields {{
    {"baseBg", &ColorScheme::baseBg},
    {"surface", &ColorScheme::surface},
    {"subtleFill", &ColorScheme::subtleFill},
    {"borderSubtle", &ColorScheme::borderSubtle},
    {"textPrimary", &ColorScheme::textPrimary},
    {"textSecondary", &ColorScheme::textSecondary},
    {"textReadableMuted", &ColorScheme::textReadableMuted},
    {"textDecorativeMuted", &ColorScheme::textDecorativeMuted},
    {"accent", &ColorScheme::accent},
    {"interactiveAccent", &ColorScheme::interactiveAccent},
    {"accentContrast", &ColorScheme::accentContrast},
    {"danger", &ColorScheme::danger},
    {"success", &ColorScheme::success},
    {"info", &ColorScheme::info},
    {"warning", &ColorScheme::warning},
    {"blockThought", &ColorScheme::blockThought},
    {"blockSupport", &ColorScheme::blockSupport},
    {"blockConcern", &ColorScheme::blockConcern},
    {"blockQuestion", &ColorScheme::blockQuestion},
    {"blockPoll", &ColorScheme::blockPoll},
    {"blockProscons", &ColorScheme::blockProscons},
    {"blockLink", &ColorScheme::blockLink},
    {"blockChecklist", &ColorScheme::blockChecklist},
    {"blockHighlight", &ColorScheme::blockHighlight},
    {"gridLine", &ColorScheme::gridLine},
    {"canvas", &ColorScheme::canvas},
    {"raised", &ColorScheme::raised},
    {"fill", &ColorScheme::fill},
    {"fillStrong", &ColorScheme::fillStrong},
    {"line", &ColorScheme::line},
    {"lineMid", &ColorScheme::lineMid},
    {"rule", &ColorScheme::rule},
    {"lineStrong", &ColorScheme::lineStrong},
    {"ink", &ColorScheme::ink},
    {"ink2", &ColorScheme::ink2},
    {"inkMuted", &ColorScheme::inkMuted},
    {"inkFaint", &ColorScheme::inkFaint},
    {"accentFill", &ColorScheme::accentFill},
    {"accentHover", &ColorScheme::accentHover},
    {"accentPress", &ColorScheme::accentPress},
    {"accentSoft", &ColorScheme::accentSoft},
    {"accentSoftInk", &ColorScheme::accentSoftInk},
    {"onAccent", &ColorScheme::onAccent},
    {"outcome", &ColorScheme::outcome},
    {"outcomeSoft", &ColorScheme::outcomeSoft},
    {"outcomeInk", &ColorScheme::outcomeInk},
    {"onOutcome", &ColorScheme::onOutcome},
    {"successInk", &ColorScheme::successInk},
    {"successSoft", &ColorScheme::successSoft},
    {"dangerInk", &ColorScheme::dangerInk},
    {"dangerSoft", &ColorScheme::dangerSoft},
    {"onDanger", &ColorScheme::onDanger},
    {"dangerHover", &ColorScheme::dangerHover},
    {"dangerPress", &ColorScheme::dangerPress},
    {"warningSoft", &ColorScheme::warningSoft},
    {"infoInk", &ColorScheme::infoInk},
    {"infoSoft", &ColorScheme::infoSoft},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
    {"gridDot", &ColorScheme::gridDot},
    {"logoGust", &ColorScheme::logoGust},
    {"logoEcho", &ColorScheme::logoEcho},
    {"tooltip", &ColorScheme::tooltip},
    {"onTooltip", &ColorScheme::onTooltip},
}};

// The member of the field called `name`, or nullptr when there is none.
constexpr quint32 ColorScheme::*paletteField(std::string_view name)
{
    // A linear scan in table order, so a lookup costs up to 64 comparisons; the names are
    // distinct, so at most one entry can match.
    for (const PaletteField &f : kPaletteFields) {
        // The comparison is exact and case-sensitive: "Ink" finds nothing.
        if (f.name == name)
            return f.member;
    }
    // Callers must test for nullptr before applying the member pointer, since reading through a
    // null member pointer is undefined.
    return nullptr;
}

// Every type role by name, largest first.
struct TypeRoleEntry {
    // The role's name as spelled in TypeScale.
    std::string_view name;
    // A copy of the TypeScale constant, equal to it under TypeRole's operator==.
    TypeRole role;
};

// Ordered by size; the tie at 15 between body and label keeps body first.
inline constexpr std::array<TypeRoleEntry, 10> kTypeRoles {{
    {"displayXl", TypeScale::displayXl},
    {"displayLg", TypeScale::displayLg},
    {"display", TypeScale::display},
    {"titleLg", TypeScale::titleLg},
    {"title", TypeScale::title},
    {"bodyLg", TypeScale::bodyLg},
    {"body", TypeScale::body},
    {"label", TypeScale::label},
    {"caption", TypeScale::caption},
    {"overline", TypeScale::overline},
}};

} // namespace tarnu
