#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class DataHost;

// Brings a project base to the index rule and compacts it: on a connection of its own
// ("db_opt") in a worker thread, while the caller's thread shows the progress overlay and keeps
// processing events other than user input. The project must be closed while it runs.
class DBOptimizer : public QObject
{
    Q_OBJECT
public:
    explicit DBOptimizer(DataHost *host, QObject *parent = nullptr);

    // Creates the missing indexes of the structure's indexed fields, drops the "ix_" indexes the
    // rule no longer asks for, re-indexes and vacuums the base "Vexa4_5.vdb" of the project.
    // True when every statement succeeded; false for a missing base file.
    bool OptimizeDatabase(const QString &project);

private:
    DataHost *m_host;
};
