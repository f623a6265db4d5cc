// What the screenshot suites share: every picture is taken in English and Arabic, light and dark,
// on a surface painted in the canvas colour.
#pragma once

#include "Kit/KitFixture.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <initializer_list>

namespace tarnu::test {

// Columns "locale" and "dark", one row per look: "en-light", "en-dark", "ar-light", "ar-dark".
inline void addLooks()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dark");
    for (const char *locale : {"en", "ar"}) {
        for (bool dark : {false, true}) {
            const QByteArray name = QByteArray(locale) + (dark ? "-dark" : "-light");
            QTest::newRow(name.constData()) << QString::fromLatin1(locale) << dark;
        }
    }
}

// Columns "scene", "locale" and "dark": each scene in each look, rows named "<scene>-en-light".
inline void addScenesInLooks(std::initializer_list<const char *> scenes)
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dark");
    for (const char *scene : scenes) {
        for (const char *locale : {"en", "ar"}) {
            for (bool dark : {false, true}) {
                const QByteArray name = QByteArray(scene) + "-" + locale + (dark ? "-dark" : "-light");
                QTest::newRow(name.constData())
                    << QString::fromLatin1(scene) << QString::fromLatin1(locale) << dark;
            }
        }
    }
}

// Puts the client in the look of one row; answers whether it is Arabic.
inline bool applyLook(const QString &locale, bool dark)
{
    const bool arabic = locale == u"ar";
    setArabic(arabic);
    Theme::shared()->setDark(dark);
    return arabic;
}

// A surface in the canvas colour of the current theme.
class Canvas final : public QWidget {
public:
    Canvas() { Kit::follow(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
    }
};

} // namespace tarnu::test
