#pragma once

#include "classes/Translator.h"

// Makes a language the translator's current one while it lives, then restores the previous one.
class CurrentLanguage
{
public:
    explicit CurrentLanguage(const QString &code)
        : m_saved(Translator::instance->currentLanguage())
    {
        Translator::instance->setCurrentLanguage(code);
    }
    ~CurrentLanguage() { Translator::instance->setCurrentLanguage(m_saved); }

private:
    QString m_saved;
    Q_DISABLE_COPY(CurrentLanguage)
};
