#pragma once

#include <QObject>
#include <QString>

class DataHost;

// Turns material from elsewhere into a project folder of the current layout. The project
// archive import uses it to bring an unpacked project up to the current structure version and
// folder layout; the importers of earlier generations and of other products build on it.
// It works on project folders under the projects root, named by project, and never asks the
// user anything.
class DBImporter : public QObject
{
    Q_OBJECT
public:
    // The name of the connection on which an importer opens the base it reads or writes.
    static const QString ConnectionName;

    explicit DBImporter(DataHost *host, QObject *parent = nullptr);

    // Makes the structure of the project carry the current version "4.5". Only the start tag of
    // the root element is written anew; every other byte of the structure text stays. True when
    // nothing had to change or the structure container was stored.
    bool setValidStructureVersion(const QString &project);
    // Moves the entries of every template folder's ".template" up into the template folder and
    // removes ".template" when it is empty then. An entry whose name is taken beside it stays
    // where it is; nothing is replaced. Always true.
    bool processTemplatesFolders(const QString &project);

private:
    DataHost *m_host;
};
