/*
 * Turns a key press into a menu command and works out where the highlight goes next, as free
 * functions over the item list that keep no state of their own.
 */
#include "Tarnu/Overlay/MenuKeys.h"

#include <QChar>

namespace tarnu::MenuKeys {

Interpretation interpret(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Ctrl is tested before the key, so any Ctrl chord, Ctrl+Down included, closes the menu and
    // passes the key on.
    if (modifiers & Qt::ControlModifier)
        return {Command::CloseAndPass, {}};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return {Command::Choose, {}};
    case Qt::Key_Escape:
        return {Command::Close, {}};
    case Qt::Key_Down:
        return {Command::Down, {}};
    case Qt::Key_Up:
        return {Command::Up, {}};
    default:
        break;
    }
    QString typed = text;
    // Used only when the event has no text; for example, Key_F with empty text becomes "f".
    if (typed.isEmpty() && key >= Qt::Key_A && key <= Qt::Key_Z)
        typed = QChar(char16_t(u'a' + (key - Qt::Key_A)));
    const QList<uint> points = typed.toUcs4();
    // Exactly one code point is required, so a letter outside the BMP still counts as one, while
    // longer text is ignored.
    if (points.size() == 1 && QChar::isLetter(char32_t(points.first())))
        return {Command::Jump, typed};
    return {Command::Ignore, {}};
}

std::optional<int> move(const MenuItems &items, std::optional<int> highlighted, int step)
{
    QList<int> candidates;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].isChoosable())
            candidates.append(i);
    }
    const int n = int(candidates.size());
    if (n == 0)
        return highlighted;
    const int k = highlighted ? int(candidates.indexOf(*highlighted)) : -1;
    // A highlight that is not a candidate counts as none: a step of 1 or more picks the first
    // candidate, and a step of 0 or less picks the last.
    if (k < 0)
        return step < 1 ? candidates.last() : candidates.first();
    // The double modulo keeps negative steps in range: k 0, step −1 and n 4 give ((−1 % 4) + 4) %
    // 4 = 3, the last candidate.
    return candidates[((k + step) % n + n) % n];
}

std::optional<int> jump(const MenuItems &items, std::optional<int> highlighted, const QString &letter)
{
    const QString needle = letter.toLower();
    if (needle.isEmpty() || items.isEmpty())
        return highlighted;
    const int n = int(items.size());
    // The search starts just after the highlight, so pressing the same letter again cycles through
    // matches, and the highlighted row itself is tried last.
    const int start = highlighted ? *highlighted + 1 : 0;
    for (int step = 0; step < n; ++step) {
        const int i = (start + step) % n;
        if (items[i].isChoosable() && items[i].title.toLower().startsWith(needle))
            return i;
    }
    return highlighted;
}

} // namespace tarnu::MenuKeys
