// The named text styles: every text the client draws, in a kit view or painted by a row, takes its
// face, size, weight, tracking, line height and ink from one of these. Screens name a style; the
// font and the metrics come from `font` and `metrics`, never from a face name and a size of their own.
//
// Two kinds of size: a style of the type scale keeps the scale's design size, which macSize turns
// into a desktop size; the chrome's fixed styles (menus, tooltips, rows) are set in desktop pixels.
#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <optional>

#include "TarnuCore/Tokens.h"

namespace tarnu {

struct TextStyle {
    using PaletteColor = quint32 ColorScheme::*;
    enum class Family : quint8 {
        Zain, // the bundled face at the style's weight
        System, // the desktop's interface font (key hints, which the design sets in it)
        Mono, // the desktop's fixed-width font (code in an idea's body)
    };

    TypeRole type; // size, line heights (Latin, Arabic), weight, tracking
    PaletteColor ink = &ColorScheme::ink;
    Family family = Family::Zain;
    bool fixed = false; // type.size is a desktop size, not a design size of the scale

    // The desktop size in device-independent pixels.
    constexpr double pixelSize() const { return fixed ? type.size : macSize(type.size); }

    // The same style at another weight, in another ink, or (fixed) at another desktop size.
    constexpr TextStyle weighted(int weight) const
    {
        TextStyle s = *this;
        s.type.weight = weight;
        return s;
    }
    constexpr TextStyle inked(PaletteColor color) const
    {
        TextStyle s = *this;
        s.ink = color;
        return s;
    }
    constexpr TextStyle sized(double pixels) const
    {
        TextStyle s = *this;
        s.type.size = pixels;
        s.fixed = true;
        return s;
    }

    friend constexpr bool operator==(const TextStyle &, const TextStyle &) = default;
};

// A role of the type scale, optionally at another weight, in an ink.
constexpr TextStyle scaled(
    const TypeRole &role, TextStyle::PaletteColor ink = &ColorScheme::ink, std::optional<int> weight = {})
{
    TextStyle s {role, ink};
    if (weight)
        s.type.weight = *weight;
    return s;
}

// A fixed desktop size of the bundled face: one line, the font's own line height, no tracking.
constexpr TextStyle fixedStyle(double pixels, int weight, TextStyle::PaletteColor ink = &ColorScheme::ink)
{
    return TextStyle {TypeRole {pixels, 0, 0, weight, 0}, ink, TextStyle::Family::Zain, true};
}

namespace Style {

// ---- the type scale, in the inks the screens use -----------------------------------------------
// Headlines: an idea's title, a page's and a decision's, a card's, a dialog's (heavier).
inline constexpr TextStyle display = scaled(TypeScale::display);
inline constexpr TextStyle titleLg = scaled(TypeScale::titleLg);
// A final decision, in the outcome's ink.
inline constexpr TextStyle outcomeTitleLg = scaled(TypeScale::titleLg, &ColorScheme::outcome);
inline constexpr TextStyle title = scaled(TypeScale::title);
inline constexpr TextStyle dialogTitle = scaled(TypeScale::title, &ColorScheme::ink, 800);

// Running text. Large: an idea's description and a short comment; secondary: the lines that
// explain (a rationale, a notice, a link's title at rest); muted: what is done or only informs.
inline constexpr TextStyle bodyLg = scaled(TypeScale::bodyLg);
inline constexpr TextStyle secondaryBodyLg = scaled(TypeScale::bodyLg, &ColorScheme::ink2);
// The note under a body cut short.
inline constexpr TextStyle mutedBodyLg = scaled(TypeScale::bodyLg, &ColorScheme::inkMuted);
inline constexpr TextStyle body = scaled(TypeScale::body);
// A chosen poll option, a decision on the today page.
inline constexpr TextStyle strongBody = scaled(TypeScale::body, &ColorScheme::ink, 700);
inline constexpr TextStyle secondaryBody = scaled(TypeScale::body, &ColorScheme::ink2);
inline constexpr TextStyle mutedBody = scaled(TypeScale::body, &ColorScheme::inkMuted);

// A row's or a section's title; secondary once read (an inbox entry), in the accent when chosen.
inline constexpr TextStyle label = scaled(TypeScale::label);
inline constexpr TextStyle secondaryLabel = scaled(TypeScale::label, &ColorScheme::ink2);
inline constexpr TextStyle accentLabel = scaled(TypeScale::label, &ColorScheme::interactiveAccent);

inline constexpr TextStyle caption = scaled(TypeScale::caption);
// A comment's author above its text.
inline constexpr TextStyle nameCaption = scaled(TypeScale::caption, &ColorScheme::ink2, 700);
inline constexpr TextStyle secondaryCaption = scaled(TypeScale::caption, &ColorScheme::ink2);
// A secondary line under a title: who, where, when.
inline constexpr TextStyle mutedCaption = scaled(TypeScale::caption, &ColorScheme::inkMuted);
// A count or a label in the caption size that must still be read at a glance.
inline constexpr TextStyle mutedCaptionBold = scaled(TypeScale::caption, &ColorScheme::inkMuted, 700);
// The quietest line: an age, a separator, an empty list's note.
inline constexpr TextStyle faintCaption = scaled(TypeScale::caption, &ColorScheme::inkFaint);
inline constexpr TextStyle errorCaption = scaled(TypeScale::caption, &ColorScheme::dangerInk);
// A date that has passed.
inline constexpr TextStyle errorCaptionBold = scaled(TypeScale::caption, &ColorScheme::dangerInk, 700);
// On the strong fill of a selected control.
inline constexpr TextStyle onStrongCaption = scaled(TypeScale::caption, &ColorScheme::onStrong);
inline constexpr TextStyle overline = scaled(TypeScale::overline);
// A section's heading above its rows.
inline constexpr TextStyle mutedOverline = scaled(TypeScale::overline, &ColorScheme::inkMuted);

// ---- fixed chrome sizes ------------------------------------------------------------------------
// Shortcut labels ("Ctrl+K") in the desktop's interface font, faint beside a row's title.
inline constexpr TextStyle keyHint {
    TypeRole {11.5, 0, 0, 400, 0}, &ColorScheme::inkFaint, TextStyle::Family::System, true};
// The keys in the palette footer's chips, and the chips' labels.
inline constexpr TextStyle keyChip {
    TypeRole {10.5, 0, 0, 500, 0}, &ColorScheme::inkMuted, TextStyle::Family::System, true};
inline constexpr TextStyle paletteHint = fixedStyle(12.5, 400, &ColorScheme::inkFaint);

// A row's title (sidebar, menus, the idea list, a segment), bold when it is the chosen one; the
// small bold number in front of an idea, and a count badge.
inline constexpr TextStyle rowTitle = fixedStyle(14, 400);
inline constexpr TextStyle rowTitleStrong = fixedStyle(14, 700);
inline constexpr TextStyle rowNumber = fixedStyle(11.5, 700, &ColorScheme::inkFaint);
inline constexpr TextStyle badge = fixedStyle(11.5, 700, &ColorScheme::inkMuted);

inline constexpr TextStyle tooltip = fixedStyle(13, 700, &ColorScheme::onStrong);
inline constexpr TextStyle toast = fixedStyle(15, 400, &ColorScheme::onStrong);
inline constexpr TextStyle toastAction = fixedStyle(15, 700, &ColorScheme::onStrong);
inline constexpr TextStyle link = fixedStyle(13, 400, &ColorScheme::inkMuted);
inline constexpr TextStyle button = fixedStyle(15, 700);
inline constexpr TextStyle buttonCompact = fixedStyle(13, 700);
// What people type into a field or the comment box; smaller in the idea list's filter and an
// address to copy, larger in the new-space sheet's topic and the search page's field.
inline constexpr TextStyle field = fixedStyle(15, 400);
inline constexpr TextStyle fieldCompact = fixedStyle(13, 400);
inline constexpr TextStyle fieldTopic = fixedStyle(16, 400);
inline constexpr TextStyle fieldSearch = fixedStyle(17, 400);
inline constexpr TextStyle statusTag = fixedStyle(12, 700);
inline constexpr TextStyle topBarTitle = fixedStyle(15.5, 700);
inline constexpr TextStyle searchPill = fixedStyle(13.5, 400, &ColorScheme::inkMuted);
inline constexpr TextStyle paletteQuery = fixedStyle(18, 400);
inline constexpr TextStyle paletteTitle = fixedStyle(15, 400);
inline constexpr TextStyle paletteTitleChosen = fixedStyle(15, 700);
inline constexpr TextStyle paletteDetail = fixedStyle(12.5, 400, &ColorScheme::inkMuted);
// Bold runs and list markers in an idea's body.
inline constexpr TextStyle bodyStrong = fixedStyle(17, 700);
// Code in an idea's body: a run inside a line of text, and a block of its own.
inline constexpr TextStyle codeRun {
    TypeRole {15, 0, 0, 400, 0}, &ColorScheme::ink, TextStyle::Family::Mono, true};
inline constexpr TextStyle codeBlock {
    TypeRole {13, 0, 0, 400, 0}, &ColorScheme::ink, TextStyle::Family::Mono, true};
// The symbols inside a field, in the desktop's face: its leading symbol and its clear button, at
// 0.8 × the size of the field's text; the palette's clear button, beside its larger query, at a
// size of its own.
inline constexpr double kFieldSymbolScale = 0.8;
constexpr TextStyle fieldSymbol(const TextStyle &text)
{
    return TextStyle {TypeRole {kFieldSymbolScale * text.pixelSize(), 0, 0, 400, 0}, &ColorScheme::inkFaint,
        TextStyle::Family::System, true};
}
inline constexpr TextStyle paletteClear {
    TypeRole {14, 0, 0, 400, 0}, &ColorScheme::inkFaint, TextStyle::Family::System, true};
inline constexpr TextStyle timerCount = fixedStyle(34, 800);
// Letters drawn inside a shape (an avatar's initials, a space's glyph), sized to the shape.
inline constexpr TextStyle initials = fixedStyle(0, 700);
inline constexpr TextStyle glyph = fixedStyle(0, 800);

} // namespace Style

// What a style comes to in the current language (Arabic: its own line height, no tracking).
struct TypeStyle {
    QString face; // "Zain-Regular", "Zain-Bold", "Zain-ExtraBold", "Zain-Black"; empty for desktop fonts
    double size = 0; // desktop size, device-independent pixels
    double lineSpacing = 0; // extra space between lines
    double tracking = 0; // letter spacing added after each character
    QFont font; // the face at `size`, with `tracking` applied
};

TypeStyle typeStyle(const TextStyle &style, bool arabic = false);

// The only way a text gets its font and its measures.
QFont font(const TextStyle &style, bool arabic = false);
QFontMetricsF metrics(const TextStyle &style, bool arabic = false);

} // namespace tarnu
