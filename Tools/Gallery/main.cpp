// tarnu-gallery: every kit view, to look at while building them and to render for review.
//   tarnu-gallery                              a window with theme, language and motion switches
//   tarnu-gallery --screenshot FILE [--theme light|dark|both] [--locale en|ar|both]
//                 [--reduce-motion on|off] [--width PX]
// With "both", the screenshot puts the variants side by side (and light above dark).
//   tarnu-gallery --chrome-demo [--theme …] [--locale …]   a frameless window with the real chrome
#include "ControlsPage.h"
#include "Gallery.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Appearance.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarnu;

namespace {

QImage render(Gallery &gallery, bool dark, bool arabic, bool reduce, int width)
{
    // Applies the variant, rebuilds the page and lays it out at `width` with a provisional height
    // of 900. Processing events lets queued layout work run before the body is measured.
    Gallery::applySetting(dark, arabic, reduce);
    gallery.rebuild();
    gallery.resize(width, 900);
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget *body = gallery.body();
    // The whole page, not just what a window would show.
    QLayout *l = body->layout();
    l->activate();
    // Uses height-for-width when the layout supports it, and the size hint otherwise. Example: a
    // 1500-point body makes the window 1560 tall, and any height below 200 is raised to 200 before
    // the 60 is added.
    const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    gallery.resize(width, std::max(h, 200) + 60);
    QApplication::processEvents();
    // `grab` renders the whole widget, not only what is on screen, and the image is in device
    // pixels.
    return gallery.grab().toImage();
}

} // namespace

int main(int argc, char **argv)
{
    bool screenshot = false;
    // The flag is checked before QApplication exists, because the platform plugin is chosen when
    // QApplication is built. Screenshots then run offscreen without a display, and a
    // QT_QPA_PLATFORM the user already set is kept.
    for (int i = 1; i < argc; ++i)
        screenshot = screenshot || qstrcmp(argv[i], "--screenshot") == 0;
    if (screenshot && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Every view of the Tarnu kit."));
    parser.addHelpOption();
    const QCommandLineOption shotOption(
        QStringLiteral("screenshot"), QStringLiteral("Render to a PNG and quit."), QStringLiteral("file"));
    const QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("light, dark or both."),
        QStringLiteral("theme"), QStringLiteral("light"));
    const QCommandLineOption localeOption(QStringLiteral("locale"), QStringLiteral("en, ar or both."),
        QStringLiteral("locale"), QStringLiteral("en"));
    const QCommandLineOption motionOption(QStringLiteral("reduce-motion"), QStringLiteral("on or off."),
        QStringLiteral("on|off"), QStringLiteral("off"));
    const QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("Window width in pixels."),
        QStringLiteral("px"), QStringLiteral("900"));
    const QCommandLineOption demoOption(
        QStringLiteral("chrome-demo"), QStringLiteral("A frameless window with the drawn chrome."));
    parser.addOptions({shotOption, themeOption, localeOption, motionOption, widthOption, demoOption});
    parser.process(app);

    // The gallery switches language and theme freely; it must not touch the user's own choices.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    Fonts::registerFonts();
    const QString theme = parser.value(themeOption);
    const QString locale = parser.value(localeOption);
    const bool reduce = parser.value(motionOption) == QLatin1String("on");
    // A value that is not a number gives 0 from `toInt`, which the clamp raises to 320.
    const int width = std::clamp(parser.value(widthOption).toInt(), 320, 4000);

    QList<bool> darks, arabics;
    // Any theme other than "dark" adds light, and "dark" or "both" adds dark. The same pattern
    // applies to locales. So each list has one or two entries and is never empty, and `first()`
    // always has an element.
    if (theme != QLatin1String("dark"))
        darks << false;
    if (theme == QLatin1String("dark") || theme == QLatin1String("both"))
        darks << true;
    if (locale != QLatin1String("ar"))
        arabics << false;
    if (locale == QLatin1String("ar") || locale == QLatin1String("both"))
        arabics << true;

    if (parser.isSet(demoOption)) {
        // The chrome demo uses only the first theme and the first language.
        Prefs::shared()->setLocale(arabics.first() ? QStringLiteral("ar") : QStringLiteral("en"));
        Prefs::shared()->setTheme(darks.first() ? QStringLiteral("dark") : QStringLiteral("light"));
        Appearance::shared();
        makeChromeDemoWindow()->show();
        return app.exec();
    }

    // The first variant is applied before the gallery is constructed, so the window is built in
    // that setting.
    Gallery::applySetting(darks.first(), arabics.first(), reduce);
    Gallery gallery;

    if (!parser.isSet(shotOption)) {
        gallery.resize(width, 900);
        gallery.show();
        return app.exec();
    }

    // Rows: themes; columns: languages.
    QList<QList<QImage>> grid;
    // `cellW` is the widest image across all renders, `rowH` is reset for each theme, and `totalH`
    // adds up the row heights.
    int cellW = 0, rowH = 0, totalH = 0;
    for (bool dark : darks) {
        QList<QImage> r;
        rowH = 0;
        for (bool arabic : arabics) {
            r << render(gallery, dark, arabic, reduce, width);
            cellW = std::max(cellW, r.last().width());
            rowH = std::max(rowH, r.last().height());
        }
        totalH += rowH;
        grid << r;
    }
    // Example: both themes and both locales give 2 columns of `cellW` and 2 rows. Cells shorter
    // than their row leave the gray fill showing.
    QImage out(cellW * int(arabics.size()), totalH, QImage::Format_ARGB32_Premultiplied);
    // The output takes the first image's pixel ratio, so the painter works in logical units. That
    // is why the device-pixel offsets are divided by the ratio when each image is drawn.
    out.setDevicePixelRatio(grid.first().first().devicePixelRatio());
    out.fill(Qt::gray);
    {
        QPainter p(&out);
        int y = 0;
        for (const auto &r : grid) {
            int h = 0;
            for (int i = 0; i < r.size(); ++i) {
                p.drawImage(QPointF(i * cellW / out.devicePixelRatio(), y / out.devicePixelRatio()), r[i]);
                h = std::max(h, r[i].height());
            }
            y += h;
        }
    }
    const QString file = parser.value(shotOption);
    // `save` picks the image format from the file name's suffix, and a write failure makes the
    // program exit with status 1.
    if (!out.save(file)) {
        std::fprintf(stderr, "tarnu-gallery: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
