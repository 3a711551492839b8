#pragma once

#include "OM/omObject.h"
#include "data/dbHelper.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

// The object Clients (id 3) of the request engine's golden corpus, read once and kept for the life
// of the process: the object the targets of the CSV import import into. The process ends when the
// corpus has no such object.
inline const omObject *germClients()
{
    static const omObject *clients = [] {
        QFile structure(QStringLiteral(VEXA_GERM_DATA "/structure.xml"));
        // Never freed, so that no object counts as lost when the process ends.
        static const auto *objects = new QList<omObject *>(
            structure.open(QIODevice::ReadOnly) ? DB::StructureObjects(QString::fromUtf8(structure.readAll()))
                                                : QList<omObject *>());
        for (const omObject *object : *objects) {
            if (object->id == 3)
                return object;
        }
        std::fprintf(stderr, "no Clients object in " VEXA_GERM_DATA "/structure.xml\n");
        std::abort();
    }();
    return clients;
}
