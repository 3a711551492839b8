#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// What the size-keeping dialog and window share: the window's size lives in an ini
// file, group "Geometry", under the window's object name. Only the size, never the
// position.

// The size a window takes on first opening when the caller asks for a default size:
// 30 % of the width and 60 % of the height of the available desktop, truncated.
QSize defaultWindowSize(const QSize &availableArea);

// Applies the stored size, or else the fallback: with an adjust function (the window's
// adjustSlot), it runs once the event loop is back; with defaultSize, the default share of the
// primary screen; otherwise the window keeps the size of its form.
void restoreWindowSize(QWidget *window, const QString &iniPath, const std::function<void()> &adjust,
                       bool defaultSize);

// Stores the window's current size; an empty ini path stores nothing.
void storeWindowSize(const QWidget *window, const QString &iniPath);
