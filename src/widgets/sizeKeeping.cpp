/*
 * Keys each size by the window's object name, so that name must be set before either function runs
 * and be unique within the ini file.
 */
#include "sizeKeeping.h"

#include "classes/iniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

static const QString geometryGroup = QStringLiteral("Geometry");

QSize defaultWindowSize(const QSize &availableArea)
{
    // Multiplies before dividing, as 30 / 100 alone is 0 in integers: 1366 x 768 gives 409 x 460.
    return QSize(availableArea.width() * 30 / 100, availableArea.height() * 60 / 100);
}

void restoreWindowSize(QWidget *window, const QString &iniPath, const std::function<void()> &adjust,
                       bool defaultSize)
{
    {
        auto ini = openIniFile(iniPath);
        ini->beginGroup(geometryGroup);
        const QVariant stored = ini->value(window->objectName());
        // A missing entry, or one of another type, leads to the fallback.
        if (stored.userType() == QMetaType::QSize) {
            window->resize(stored.toSize());
            return;
        }
        ini->endGroup();
    }
    if (adjust) {
        // With the window as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, window, adjust);
    } else if (defaultSize) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window->resize(defaultWindowSize(screen->availableGeometry().size()));
    }
}

void storeWindowSize(const QWidget *window, const QString &iniPath)
{
    if (iniPath.isEmpty())
        return;
    auto ini = openIniFile(iniPath);
    ini->beginGroup(geometryGroup);
    ini->setValue(window->objectName(), window->size());
    ini->endGroup();
    ini->sync();
}
