/*
 * Turns the design's key texts into Linux key presses and hint texts through one parser. parse()
 * reads an optional run of modifier signs followed by one key, consulting kOverrides first, then
 * kModifiers, kKeys and single characters. sequence(), hint() and matches() each parse the text
 * anew and differ only in what they make of the result: a QKeySequence, a "Ctrl+Alt+Shift+" style
 * text, or a comparison with a live key press.
 */
#include "Tarnu/Base/Shortcuts.h"

#include <optional>

namespace tarnu::Shortcuts {

namespace {

// One design modifier sign and the Qt modifier it stands for on this desktop.
struct Modifier {
    QChar sign;
    Qt::KeyboardModifier linux;
};

// The Mac command key is Ctrl here; option is Alt; control pairs with command as Ctrl+Alt, since
// Ctrl is already taken by command.
const Modifier kModifiers[] = {
    {QChar(0x2318), Qt::ControlModifier}, // ⌘
    {QChar(0x2325), Qt::AltModifier}, // ⌥
    {QChar(0x21E7), Qt::ShiftModifier}, // ⇧
    {QChar(0x2303), Qt::AltModifier}, // ⌃
};

// A named key: `text` is the design's spelling, compared without case, and `shown` is what hints
// print.
struct NamedKey {
    const char16_t *text;
    Qt::Key key;
    const char16_t *shown;
};

const NamedKey kKeys[] = {
    {u"↩", Qt::Key_Return, u"Enter"},
    {u"return", Qt::Key_Return, u"Enter"},
    {u"⌫", Qt::Key_Backspace, u"Backspace"},
    {u"⌦", Qt::Key_Delete, u"Delete"},
    {u"esc", Qt::Key_Escape, u"Esc"},
    {u"⎋", Qt::Key_Escape, u"Esc"},
    {u"⇥", Qt::Key_Tab, u"Tab"},
    {u"space", Qt::Key_Space, u"Space"},
    {u"↑", Qt::Key_Up, u"↑"},
    {u"↓", Qt::Key_Down, u"↓"},
    {u"←", Qt::Key_Left, u"←"},
    {u"→", Qt::Key_Right, u"→"},
};

// A parsed press; an unset key stays Key_unknown and no modifiers means a bare key.
struct Parsed {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key = Qt::Key_unknown;
    QString shown;
};

// Presses the desktop keeps for itself and so never reach a window: openbox and GNOME switch
// workspaces with Ctrl+Alt+↑/↓ (openbox also sends windows away with Shift+Alt+↑/↓, GNOME with
// Ctrl+Shift+Alt+↑/↓). Moving an idea takes Ctrl+Shift+↑/↓ instead, which they leave to the
// window, beside Ctrl+↑/↓ for stepping through the ideas.
struct Override {
    const char16_t *glyphs;
    Qt::Key key;
    const char16_t *shown;
};

// Each entry is matched as a whole text and maps to Ctrl+Shift plus its arrow, whatever its own
// signs would have said.
const Override kOverrides[] = {
    {u"⌥⌘↑", Qt::Key_Up, u"↑"},
    {u"⌥⌘↓", Qt::Key_Down, u"↓"},
};

std::optional<Parsed> parse(const QString &glyphs)
{
    Parsed out;
    // Overrides are checked before the signs are read, so ⌥⌘↑ never becomes Ctrl+Alt+↑.
    for (const Override &o : kOverrides) {
        if (glyphs == QStringView(o.glyphs))
            return Parsed {Qt::ControlModifier | Qt::ShiftModifier, o.key, QString::fromUtf16(o.shown)};
    }
    int i = 0;
    // Consumes leading modifier signs until the first sign that is not one. Because ⌥ and ⌃ both
    // map to Alt, "⌃⌥⌘S" reads as Ctrl+Alt+S, with Alt counted once.
    for (; i < glyphs.size(); ++i) {
        const QChar c = glyphs.at(i);
        const Modifier *m = nullptr;
        for (const Modifier &mod : kModifiers) {
            if (mod.sign == c)
                m = &mod;
        }
        if (!m)
            break;
        out.modifiers |= m->linux;
    }
    const QString rest = glyphs.mid(i);
    // Signs with no key after them, such as "⌘" alone, are not a press.
    if (rest.isEmpty())
        return std::nullopt;
    for (const NamedKey &k : kKeys) {
        // Case is ignored, so "ESC" and "Return" are read too.
        if (rest.compare(QString::fromUtf16(k.text), Qt::CaseInsensitive) == 0) {
            out.key = k.key;
            out.shown = QString::fromUtf16(k.shown);
            return out;
        }
    }
    // For uppercase A–Z and 0–9, Qt's key code equals the character's Unicode value, so "⌘k" gives
    // Ctrl with the key value of 'K' and is shown as "K".
    if (rest.size() == 1) {
        const QChar c = rest.at(0).toUpper();
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            out.key = Qt::Key(c.unicode());
            out.shown = c;
            return out;
        }
        // These punctuation keys also have Qt key codes equal to their ASCII values.
        static const QString punctuation = QStringLiteral(",.;/[]-=`'\\");
        if (punctuation.contains(c)) {
            out.key = Qt::Key(c.unicode());
            out.shown = c;
            return out;
        }
    }
    // Anything longer that is not a named key, such as "↑↓", is not one press.
    return std::nullopt;
}

// The order is fixed at Ctrl, Alt, Shift whatever order the signs came in: "⇧⌘N" gives
// "Ctrl+Shift+N".
QString modifierText(Qt::KeyboardModifiers m)
{
    QString s;
    if (m & Qt::ControlModifier)
        s += QStringLiteral("Ctrl+");
    if (m & Qt::AltModifier)
        s += QStringLiteral("Alt+");
    if (m & Qt::ShiftModifier)
        s += QStringLiteral("Shift+");
    return s;
}

} // namespace

QKeySequence sequence(const QString &glyphs)
{
    const auto p = parse(glyphs);
    if (!p)
        return {};
    // An unreadable text gives an empty sequence, which binds to no key.
    return QKeySequence(QKeyCombination(p->modifiers, p->key));
}

QString hint(const QString &glyphs)
{
    const auto p = parse(glyphs);
    // An unreadable text is shown exactly as the design wrote it.
    if (!p)
        return glyphs;
    return modifierText(p->modifiers) + p->shown;
}

bool matches(int key, Qt::KeyboardModifiers modifiers, const QString &glyphs)
{
    const auto p = parse(glyphs);
    if (!p)
        return false;
    // The keypad flag is left out so that keypad presses count; Meta is kept, and since parse
    // never sets Meta, any press holding Meta never matches.
    const Qt::KeyboardModifiers relevant
        = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    int k = key;
    // The keypad's Enter counts as Return, so "↩" matches both keys.
    if (k == Qt::Key_Enter)
        k = Qt::Key_Return;
    return k == p->key && (modifiers & relevant) == p->modifiers;
}

QStringList designKeys()
{
    // "↑↓" is listed although it is not one press: it exercises the fallback where hint shows a
    // text unchanged.
    return {QStringLiteral("⌘K"), QStringLiteral("⌘N"), QStringLiteral("⇧⌘N"), QStringLiteral("⌃⌘S"),
        QStringLiteral("⌘,"), QStringLiteral("⌘1"), QStringLiteral("⌘2"), QStringLiteral("⌘3"),
        QStringLiteral("⇧⌘F"), QStringLiteral("⌘Q"), QStringLiteral("⌘↩"), QStringLiteral("⌘⌫"),
        QStringLiteral("⌘Z"), QStringLiteral("⌘↑"), QStringLiteral("⌘↓"), QStringLiteral("⌥⌘↑"),
        QStringLiteral("⌥⌘↓"), QStringLiteral("esc"), QStringLiteral("↩"), QStringLiteral("↑↓")};
}

} // namespace tarnu::Shortcuts
