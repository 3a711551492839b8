// What every window asks of the main window about the open project: its kind, its folders and
// ini files, lookups in the loaded structure and the display forms of stored values.
#include "MainWindow.h"

#include "OM/fieldDisplay.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/projectIni.h"
#include "data/ResourceImages.h"
#include "network/netThread.h"
#include "structure/StructureOwner.h"

#include <QDir>
#include <QFileInfo>

// Only joins the path: nothing checks that the folder exists. An empty name gives projectsRoot
// itself, so callers test for an empty project first where that matters.
QString MainWindow::projectFolder(const QString &project) const
{
    return QDir(projectsRoot).filePath(project);
}

// An empty argument means the current project. The result is empty when there is no name or no
// such folder; the ini file itself need not exist yet.
QString MainWindow::projectIniPath(const QString &project) const
{
    const QString name = project.isEmpty() ? projectName : project;
    if (name.isEmpty() || !QFileInfo(projectFolder(name)).isDir())
        return QString();
    return QDir(projectFolder(name)).filePath(projectIni::fileName());
}

// When the folder is missing and is not created, or mkdir fails, the result is projectsRoot
// itself, not an invalid QDir. A caller that goes on to change files must compare the result with
// the root, as switchToProject does.
QDir MainWindow::projectSubDir(const QString &name, bool create) const
{
    QDir root(projectsRoot);
    if (name.isEmpty())
        return root;
    if (root.exists(name) || (create && root.mkdir(name)))
        root.cd(name);
    return root;
}

QString MainWindow::findResourceImage(const QString &baseName) const
{
    // The lookup does not create the project folder, but it does create _resource inside the
    // folder it got, so this const method can write to the disk.
    QDir folder = projectSubDir(projectName, false);
    if (!folder.exists(QStringLiteral("_resource")))
        folder.mkdir(QStringLiteral("_resource"));
    return ResourceImages(folder.absolutePath()).find(baseName);
}

void MainWindow::setProjectKind(int type, bool hostsBase)
{
    m_projectType = type;
    m_hostsBase = hostsBase;
}

// Decides in sendRequest whether Germ::Serve answers in this process or the request is queued for
// the network. Type 1 is local in every case, type 2 only while this program hosts the base: (2,
// true) gives true, (2, false) and type 3 give false.
bool MainWindow::isLocal() const
{
    return m_projectType == 1 || (m_projectType == 2 && m_hostsBase);
}

// With anyFileBase it no longer matters who hosts the base: type 2 with m_hostsBase false gives
// true here, but false when the argument is false.
bool MainWindow::isLocalBase(bool anyFileBase) const
{
    return anyFileBase ? m_projectType == 1 || m_projectType == 2 : isLocal();
}

bool MainWindow::worksOverInternet() const
{
    // A connection that reached the server through a middler has no LAN address of it.
    return m_net && m_net->lanAddress().isEmpty();
}

// False only when three things meet: the project is not local, the server was reached without a
// LAN address, and storage.type is 1. Without a network thread worksOverInternet is false, which
// makes access direct.
bool MainWindow::isFileAccessDirect() const
{
    return isLocal() || !worksOverInternet() || storage.type != 1;
}

// Null entries are skipped and the first match wins; no match gives null. The pointer is the
// list's own entry, not a copy.
omObject *MainWindow::findObjectInList(const QList<omObject *> &objects, int id)
{
    for (omObject *object : objects) {
        if (object && object->id == id)
            return object;
    }
    return nullptr;
}

QList<omObject *> MainWindow::readStructureObjects(const QString &project)
{
    return m_structure->loadObjectsFromStructure(project);
}

// Callers test the result for null, as recordDialogsMayClose does before it reads the name.
omObject *MainWindow::getObject(int id) const
{
    return m_structure->getObject(id);
}

QList<omObject *> MainWindow::objects() const
{
    return m_structure->objects();
}

omForm *MainWindow::getForm(int id) const
{
    return m_structure->getForm(id);
}

omObject *MainWindow::getObjectByName(const QString &name) const
{
    return m_structure->getObjectByName(name);
}

omForm *MainWindow::getFormByName(const QString &name) const
{
    return m_structure->getFormByName(name);
}

omObject *MainWindow::findLinkObject(int objectA, int objectB) const
{
    return m_structure->getEqualLinkObject(objectA, objectB);
}

QList<omForm *> MainWindow::getForms() const
{
    return m_structure->forms();
}

// The pointer is not const, so a caller can change the table through it although this method is
// const.
QHash<QString, QString> *MainWindow::getConstants() const
{
    return m_structure->getConstants();
}

QList<int> MainWindow::getObjectFormOrder() const
{
    return m_structure->order();
}

omField *MainWindow::resolveLinkedField(const omObject *object, const omField *field) const
{
    // The lookup goes in as a function, so omLinkTree can turn an id into an object without
    // knowing the main window.
    return omLinkTree::resolveLinkedField([this](int id) { return getObject(id); }, object, field);
}

QString MainWindow::formatFieldValue(const QString &raw, const omObject *object, const omField *field,
                                     bool blankZero, bool noGroupSeparator) const
{
    return fieldDisplay::formatValue(this, raw, object, field, blankZero, noGroupSeparator);
}

int MainWindow::columnAlignment(const omObject *object, const omField *field) const
{
    return fieldDisplay::columnAlignment(this, object, field);
}

QString MainWindow::linkFieldCaption(const omField *objectField, const QString &prefix) const
{
    return fieldDisplay::linkFieldCaption(this, objectField, prefix);
}

QString MainWindow::linkedFieldCaption(const omObject *object, const omField *linkField, const QString &prefix) const
{
    return fieldDisplay::linkedFieldCaption(this, object, linkField, prefix);
}

QString MainWindow::fieldColumnPath(const omObject *object, const omField *field, const QString &prefix) const
{
    return fieldDisplay::columnPath(this, object, field, prefix);
}
