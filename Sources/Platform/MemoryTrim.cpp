#include "Platform/MemoryTrim.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnu::MemoryTrim {

namespace {

// Long enough for what a close hands on (deferred deletes, the last turns of its motion) to be
// let go as well, short enough to come before the user's next step.
constexpr int kQuietMs = 50;

int g_count = 0;

} // namespace

void soon()
{
#ifdef __GLIBC__
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // glibc keeps what is freed for later allocations, and hands none of it back by itself when
    // it lies below the top of a heap or in the arena of a worker thread (long bodies are read on
    // one): an idea opened and closed again left up to a sixth of the process's memory held. The
    // trim goes through every arena. Asks while one waits move it on, so a run of ideas passed
    // through with the arrow keys is trimmed once, after the last.
    static QTimer *const timer = [app] {
        auto *t = new QTimer(app);
        t->setSingleShot(true);
        t->setInterval(kQuietMs);
        QObject::connect(t, &QTimer::timeout, [] {
            ++g_count;
            malloc_trim(0);
        });
        return t;
    }();
    timer->start();
#endif
}

int count()
{
    return g_count;
}

} // namespace tarnu::MemoryTrim
