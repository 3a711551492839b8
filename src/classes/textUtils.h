#pragma once

#include <QLocale>
#include <QString>

// Small stateless text helpers shared by every subsystem.

// The dictionary code of a locale language: "by", "en", "kz", "lt", "pl", "ua"; any other "ru".
QString langCodeFromLocale(QLocale::Language language);
