// The constants of the visual language: two palettes of 47 named colours, the avatar colours,
// corner radii, animation durations and the type scale. Plain data, readable from any thread.
#pragma once

#include <QtGlobal>

#include <array>
#include <string_view>

namespace tarnu {

// One colour scheme. Every field is an opaque 0xRRGGBB value (top byte 0); transparency is only
// ever added on top, by the overlays of Colors or a view's own opacity. Each colour has one name:
// no two fields hold the same pair of light and dark values.
struct ColorScheme {
    quint32 surface;
    quint32 accent;
    quint32 interactiveAccent;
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
    quint32 accentHover;
    quint32 accentPress;
    quint32 accentSoft;
    quint32 accentSoftInk;
    quint32 onAccent;
    quint32 outcome;
    quint32 outcomeSoft;
    quint32 successInk;
    quint32 successSoft;
    quint32 dangerInk;
    quint32 dangerSoft;
    quint32 dangerHover;
    quint32 dangerPress;
    quint32 warningSoft;
    quint32 infoInk;
    quint32 infoSoft;
    quint32 shadow;
    quint32 logo;
    quint32 tooltip;
    quint32 onStrong; // text and marks on the strong fills: tooltip, danger, outcome

    friend constexpr bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

// The desktop size of a design size from the type scale: a step function, first match wins.
// Anything below 13, and a value that is not a number, gives 11.5.
constexpr double macSize(double size)
{
    // Written as "at least" tests so that NaN falls through every row to the last one.
    if (size >= 60)
        return size * 0.7;
    if (size >= 40)
        return 32;
    if (size >= 24)
        return 21;
    if (size >= 19)
        return 17;
    if (size >= 16)
        return 15;
    if (size >= 14)
        return 14;
    if (size >= 13)
        return 12.5;
    return 11.5;
}

// One text role. Sizes are design points; macSize() maps them to desktop sizes.
struct TypeRole {
    double size; // font size in design points
    double lineHeight; // line height as a multiple of the size, Latin text
    double arabicLineHeight; // line height as a multiple of the size, Arabic text
    int weight; // 400 regular, 700 bold, 800 extra bold, 900 black
    double tracking; // letter spacing in ems; negative tightens

    friend constexpr bool operator==(const TypeRole &, const TypeRole &) = default;
};

namespace Tokens {

inline constexpr ColorScheme light {
    .surface = 0xF4F3F1,
    .accent = 0x6B5F58,
    .interactiveAccent = 0x3D3632,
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
    .accentHover = 0x4B433E,
    .accentPress = 0x2E2926,
    .accentSoft = 0xF3ECE6,
    .accentSoftInk = 0x5E534D,
    .onAccent = 0xFEF6EE,
    .outcome = 0x8E4870,
    .outcomeSoft = 0xF7E6EE,
    .successInk = 0x50745A,
    .successSoft = 0xF1F4F2,
    .dangerInk = 0xAD4738,
    .dangerSoft = 0xF8F0EF,
    .dangerHover = 0x9C4234,
    .dangerPress = 0x8B3D31,
    .warningSoft = 0xF5F3EE,
    .infoInk = 0x536B7D,
    .infoSoft = 0xF1F3F5,
    .shadow = 0x1F1C1A,
    .logo = 0x7D7168,
    .tooltip = 0x1F1C1A,
    .onStrong = 0xFBFAF9,
};

inline constexpr ColorScheme dark {
    .surface = 0x1C1B1A,
    .accent = 0xD2BBAA,
    .interactiveAccent = 0xD2BBAA,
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
    .accentHover = 0xDCC9BB,
    .accentPress = 0xC6AD9A,
    .accentSoft = 0x2C2622,
    .accentSoftInk = 0xD2BBAA,
    .onAccent = 0x1F1C1A,
    .outcome = 0xE8A5C8,
    .outcomeSoft = 0x35222D,
    .successInk = 0x95BB9C,
    .successSoft = 0x232622,
    .dangerInk = 0xE9A090,
    .dangerSoft = 0x2A2320,
    .dangerHover = 0xEBAB9D,
    .dangerPress = 0xEDB6A9,
    .warningSoft = 0x2A2721,
    .infoInk = 0x9EB5C8,
    .infoSoft = 0x242525,
    .shadow = 0x000000,
    .logo = 0x7D7168,
    .tooltip = 0xFBFAF9,
    .onStrong = 0x1F1C1A,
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
inline constexpr quint32 presenceDarkForeground = 0x1B1815;
inline constexpr quint32 presenceLightForeground = 0xFFFAF5;

// Corner radii in points.
namespace Radius {
inline constexpr double xs = 4;
inline constexpr double sm = 6;
inline constexpr double md = 9;
inline constexpr double lg = 12;
inline constexpr double xl = 16;
inline constexpr double frame = 22;
inline constexpr double room = 28;
} // namespace Radius

// Animation durations in seconds.
namespace Duration {
inline constexpr double instant = 0.09;
inline constexpr double fast = 0.14;
inline constexpr double base = 0.22;
inline constexpr double slow = 0.32;
} // namespace Duration

// The rows of the sidebar, the idea list and the menus' icon buttons: corner radius, the inset
// before the first and after the last piece, the least room kept between a title and what
// trails it, and the room for an idea's number (two digits).
namespace Row {
inline constexpr double radius = 7;
inline constexpr double padding = 8;
inline constexpr double minSpace = 4;
inline constexpr double numberWidth = 18;
} // namespace Row

} // namespace Tokens

namespace TypeScale {
inline constexpr TypeRole displayXl {64.0, 1.0, 1.0, 900, -0.02};
inline constexpr TypeRole displayLg {48.0, 1.05, 1.05, 900, -0.015};
inline constexpr TypeRole display {44.0, 1.09, 1.2, 900, -0.012};
inline constexpr TypeRole titleLg {26.0, 1.2, 1.2, 800, 0.0};
inline constexpr TypeRole title {20.0, 1.3, 1.3, 700, 0.0};
inline constexpr TypeRole bodyLg {17.0, 1.6, 1.7, 400, 0.0};
inline constexpr TypeRole body {15.0, 1.55, 1.65, 400, 0.0};
inline constexpr TypeRole label {15.0, 1.3, 1.4, 700, 0.0};
inline constexpr TypeRole caption {13.0, 1.4, 1.5, 400, 0.0};
inline constexpr TypeRole overline {12.0, 1.2, 1.2, 700, 0.06};
} // namespace TypeScale

// Every palette field by name, in declaration order, so that tools and tests can walk them all.
struct PaletteField {
    std::string_view name;
    quint32 ColorScheme::*member;
};

inline constexpr std::array<PaletteField, 47> kPaletteFields {{
    {"surface", &ColorScheme::surface},
    {"accent", &ColorScheme::accent},
    {"interactiveAccent", &ColorScheme::interactiveAccent},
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
    {"accentHover", &ColorScheme::accentHover},
    {"accentPress", &ColorScheme::accentPress},
    {"accentSoft", &ColorScheme::accentSoft},
    {"accentSoftInk", &ColorScheme::accentSoftInk},
    {"onAccent", &ColorScheme::onAccent},
    {"outcome", &ColorScheme::outcome},
    {"outcomeSoft", &ColorScheme::outcomeSoft},
    {"successInk", &ColorScheme::successInk},
    {"successSoft", &ColorScheme::successSoft},
    {"dangerInk", &ColorScheme::dangerInk},
    {"dangerSoft", &ColorScheme::dangerSoft},
    {"dangerHover", &ColorScheme::dangerHover},
    {"dangerPress", &ColorScheme::dangerPress},
    {"warningSoft", &ColorScheme::warningSoft},
    {"infoInk", &ColorScheme::infoInk},
    {"infoSoft", &ColorScheme::infoSoft},
    {"shadow", &ColorScheme::shadow},
    {"logo", &ColorScheme::logo},
    {"tooltip", &ColorScheme::tooltip},
    {"onStrong", &ColorScheme::onStrong},
}};

// The member of the field called `name`, or nullptr when there is none.
constexpr quint32 ColorScheme::*paletteField(std::string_view name)
{
    for (const PaletteField &f : kPaletteFields) {
        if (f.name == name)
            return f.member;
    }
    return nullptr;
}

// Every type role by name, largest first.
struct TypeRoleEntry {
    std::string_view name;
    TypeRole role;
};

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
