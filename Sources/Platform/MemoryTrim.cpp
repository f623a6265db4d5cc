#include "Platform/MemoryTrim.h"

#include "TarnuCore/JSON/Parsers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnu::MemoryTrim {

namespace {

int g_count = 0;

} // namespace

// The quiet is long enough for what a close hands on (deferred deletes, the last turns of its
// motion) to be let go as well, and for the next idea of a run the user reads through, opened
// within moments of the close, to reuse the memory instead of faulting it back in from the system
// (after a trim, opening a body of a megabyte took 5 to 20 ms more). A trim is for the memory held
// while the user stays with what is open.
void soon()
{
#ifdef __GLIBC__
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // glibc keeps what is freed for later allocations and by itself only hands back a large free
    // stretch at the very top of a heap: what a closed idea let go below it stayed held, in the
    // main arena and in the arena of the thread long bodies are read on, 8 to 14 MiB of a 60 MiB
    // process. The trim goes through every arena. Asks while one waits move it on, so a run of
    // ideas passed through with the arrow keys is trimmed once, after the last.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kQuietMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            ++g_count;
            // The JSON parsers keep the buffers of the largest text they read (the closed idea's
            // blocks, 13 MiB for 5,000 of them); they grow again at the next such text.
            json::releaseParserBuffers();
            malloc_trim(0);
        });
    }
    timer->start();
#endif
}

int count()
{
    return g_count;
}

} // namespace tarnu::MemoryTrim
