/*
 * Registers both resource collections from global scope, where Q_INIT_RESOURCE must stand.
 */
#include "vexaResources.h"

#include <QtGlobal>

static void initLangResources()
{
    Q_INIT_RESOURCE(img);
    Q_INIT_RESOURCE(lang);
}

void initVexaResources()
{
    initLangResources();
}
