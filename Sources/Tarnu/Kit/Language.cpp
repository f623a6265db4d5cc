/*
 * Answers the kit's shared language: what the function given to setShared returns, else one
 * default Language made on the first call.
 */
#include "Tarnu/Kit/Language.h"

namespace tarnu {

namespace {

// Null until setShared gives a function.
Language *(*g_shared)() = nullptr;

} // namespace

Language *Language::shared()
{
    if (g_shared)
        return g_shared();
    static Language *const english = new Language();
    return english;
}

void Language::setShared(Language *(*get)())
{
    g_shared = get;
}

Language::Language(QObject *parent)
    : QObject(parent)
{
}

} // namespace tarnu
