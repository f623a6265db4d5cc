/*
 * Turns key presses into window actions using only a snapshot of the window's state, with no
 * widget access. dispatch lets text fields and open modals keep every key, accepts Ctrl alone for
 * its two shortcuts, and then maps the arrows by pane. stepTarget turns a sidebar arrow step into
 * a destination.
 */
#include "Tarnu/Shell/MainKeys.h"

namespace tarnu::MainKeys {

Action dispatch(const Press &press, const State &state)
{
    // A modal or a text field with the keyboard gets every key, shortcuts included.
    if (state.modalOpen || state.textHasKeyboard)
        return Action::none;

    const Qt::KeyboardModifiers held
        = press.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier) {
        // Ctrl combined with anything else, such as Ctrl+Shift+Z, is not a shortcut here.
        if (held != Qt::ControlModifier)
            return Action::none;
        if (press.key == Qt::Key_Z)
            return state.toastHasAction ? Action::runToastAction : Action::none;
        if (press.key == Qt::Key_Backspace && state.pane == Pane::ideas)
            return Action::deleteIdea;
        return Action::none;
    }

    // The sidebar stands on the right in Arabic, so the arrows that lead into and out of it swap.
    const int inward = state.arabic ? Qt::Key_Left : Qt::Key_Right;
    const int outward = state.arabic ? Qt::Key_Right : Qt::Key_Left;

    switch (state.pane) {
    case Pane::sidebar:
        if (press.key == Qt::Key_Up)
            return Action::sidebarUp;
        if (press.key == Qt::Key_Down)
            return Action::sidebarDown;
        // The inward arrow enters the ideas only when a space is selected; on today or the inbox
        // it does nothing.
        if (press.key == inward && state.selectionIsSpace)
            return Action::toIdeas;
        return Action::none;
    case Pane::ideas:
        if (press.key == Qt::Key_Up)
            return Action::previousIdea;
        if (press.key == Qt::Key_Down)
            return Action::nextIdea;
        if (press.key == outward && state.sidebarVisible)
            return Action::toSidebar;
        return Action::none;
    case Pane::content:
        return Action::none;
    }
    return Action::none;
}

Destination stepTarget(const QList<Destination> &order, const std::optional<Destination> &current, int delta)
{
    // Example: order [today, inbox, actions] with inbox current and delta +1 gives index 1+1=2,
    // actions. Delta +5 clamps to 2, and a current destination not in the order starts from 0.
    const Destination here = current.value_or(Destination::today());
    if (order.isEmpty())
        return here;
    const qsizetype found = order.indexOf(here);
    const qsizetype index = found < 0 ? 0 : found;
    const qsizetype target = std::clamp<qsizetype>(index + delta, 0, order.size() - 1);
    return order.at(target);
}

} // namespace tarnu::MainKeys
