#pragma once

#include "documents/templateCache.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class DataHost;
class QDomElement;
class QFileInfo;
class QSqlDatabase;
class omObject;

// Turns material from elsewhere into a project folder of the current layout: a project archive
// brought up to the current structure version and folder layout, a project of the oldest
// generation converted in place, a Mavo project folder and a set of Torel.Doc documents built
// into new projects. A new project is built in a hidden work folder of the projects root and
// takes its name only when it is complete, so a failed import leaves nothing behind.
// It reaches the program around it only through its host and never asks the user anything
// (except the box of an unwritable structure file, which the host shows).
class DBImporter : public QObject
{
    Q_OBJECT
public:
    // The name of the connection on which an importer opens the base it reads or writes.
    static const QString ConnectionName;
    // The most objects, and fields of all objects together, that an import of a Mavo project or of
    // one of the oldest generation takes: far more than a project has that people work with, and
    // few enough that the tables are made in seconds. A structure beyond them is refused with
    // refusal telling why.
    static const int MaxObjects = 1000;
    static const int MaxFields = 20000;
    using Replacements = QList<QPair<QString, QString>>;

    explicit DBImporter(DataHost *host, QObject *parent = nullptr);
    ~DBImporter() override;

    // The office programs found at start, which choose the documents an import converts; none
    // until set.
    void setOfficeSuites(const templateCache::Suites &suites) { m_suites = suites; }

    // --- Archives
    // Makes the structure of the project carry the current version "4.5". Only the start tag of
    // the root element is written anew; every other byte of the structure text stays. True when
    // nothing had to change or the structure container was stored.
    bool setValidStructureVersion(const QString &project);
    // Moves the entries of every template folder's ".template" up into the template folder and
    // removes ".template" when it is empty then. An entry whose name is taken beside it stays
    // where it is; nothing is replaced. Always true.
    bool processTemplatesFolders(const QString &project);
    // Rewrites the plain structure file of the oldest generation in the project folder into the
    // current layout (objects and constants kept, the system object added in front) and renames
    // its image folder ".img" to "_resource". False with a translated text in error; the file is
    // then unchanged.
    bool importVexa3(const QString &project, QString &error);

    // --- The structure being written
    // The plain structure file of the project from nextId, objects and constants; false, after
    // the host showed "Cannot open file %1", when it cannot be written.
    bool saveStructureXml(const QString &project);
    // The project ini of a local project: "Type" 1 and "PageSize" 1000, other keys kept.
    void writeProjectIni(const QString &project);

    // --- Mavo
    // Whether the file is an SQLite base holding a table "struct" (a regular file); read only.
    bool checkImportDbMavo(const QString &path);
    // Builds the new project name from the Mavo base at path and its folder: structure, pictures,
    // base with the Switch values as texts, ini and templates. message receives the templates that
    // could not be converted.
    bool importMavo(const QString &path, const QString &name, QString &message);
    // Converts a Mavo structure text and writes it as the structure of project; false for a text
    // that is no XML or whose OO has no nid (lastError tells).
    bool mavo_transformAndSaveStructure(const QString &project, const QString &xml);
    // The pictures of the Mavo folder's ".img" into the project's "_resource".
    void mavo_copyImages(const QString &mavoFolder, const QString &project);
    // The project base: a consistent copy of the Mavo base, "guid" in "struct", the tables and
    // columns of the converted objects, and every Switch column holding its variants' texts.
    bool createDatabaseFromMavo(const QString &path, const QString &project);
    // The documents of the Mavo object folders as templates of the project's object folders; the
    // documents that could not be converted, as "<folder> - <file>".
    QStringList mavo_transformAndCopyTemplates(const QString &mavoFolder, const QString &project);
    // The replacements of one object folder's documents, applied in list order: the constants'
    // bare markers, then the folder's object name in field markers, longest texts first.
    Replacements mavo_replacementTable(const QString &folder) const;
    // A document's text after the folder's table and the reverse replacements.
    QString mavo_replaceText(const QString &text, const Replacements &table) const;
    bool mavo_transformWord(const QString &source, const QString &target, const Replacements &table);
    bool mavo_transformExcel(const QString &source, const QString &target, const Replacements &table);
    // Rewrites one Switch column from the 0-based variant numbers Mavo stores to the variants'
    // texts, in one statement on the original values; other values are kept.
    static bool convertSwitchColumn(QSqlDatabase *base, int objectId, int fieldId, const QStringList &variants);

    // --- Torel.Doc
    // Builds the new project from the objects and constants of the Torel.Doc dialog and the
    // stored forms of the documents' "config.xml" files (folder name to file); folderObjects
    // tells which object each document folder became. The objects stay the caller's. message
    // receives the templates and records that could not be carried over.
    bool importTorelDoc(const QString &torelExePath, const QString &projectName,
                        const QHash<QString, QString> &documentConfigs, const QHash<QString, int> &folderObjects,
                        int nextId, const QList<omObject *> &objects, const QHash<QString, QString> &constants,
                        QString &message);

    // --- Reverse dictionary
    // Reads ":/lang/lang/reverse.lng" into reverseDictionary and reverseReplacements.
    void loadReverseTranslation();
    // The text with the localised template-function names replaced by the internal ones.
    QString applyReverseReplacements(const QString &text) const;

    int nextId = 1;
    // The objects of the structure being written, in writing order.
    QList<omObject *> objects;
    QStringList objectNames;
    QHash<QString, QString> constants;
    QString lastError;
    // Why the last import was refused for what its structure holds, translated for the user;
    // empty when it was not.
    QString refusal;
    // Localised name + "(" to internal name + "(".
    QHash<QString, QString> reverseDictionary;
    // The dictionary's pairs, longest text first (file order among equal lengths), and last
    // ("MonthNumber", "Month"): a shorter name inside a longer one is never replaced first.
    Replacements reverseReplacements;

private:
    // Longest text first, the list's order among equal lengths: a text that is part of a longer
    // one is never replaced before it.
    static void sortLongestFirst(Replacements *replacements);
    // The valid objects of an object list element (read as Mavo writes them, or as the oldest
    // generation does) into *read, new instances the caller owns; false, with nothing read and the
    // reason in *refusal, when there are more than MaxObjects or their fields more than MaxFields.
    static bool readObjects(const QDomElement &objectList, bool mavo, QList<omObject *> *read, QString *refusal);
    // The constants of a constant list element as (name, value) in document order; elements
    // without a name left out.
    static QList<QPair<QString, QString>> readConstants(const QDomElement &constantList);
    // Whether an importer takes the file of the source folder: a regular file whose real path (links
    // resolved) lies inside that folder; a diagnostic line names a file left out for that.
    static bool takenFromSource(const QFileInfo &file, const QString &sourceFolder);
    // Frees the objects the importer made and empties the structure being written.
    void resetStructure();
    QString projectsRoot() const;
    // Delivers posted and pending events other than user input, so the overlay stays painted.
    static void keepPainted();
    // Opens ConnectionName on path, dropping an earlier connection of that name first.
    bool openImportBase(const QString &path, bool readOnly);
    void closeImportBase();
    // The Mavo base copied onto ConnectionName brought to the project base layout.
    bool convertMavoBase();
    bool mavoImportInto(const QString &path, const QString &work, QString &message);
    bool torelDocImportInto(const QString &work, const QHash<QString, QString> &documentConfigs,
                            const QHash<QString, omObject *> &folderObjects, QString &message);
    // The tables of the objects and the stored forms as records, on ConnectionName.
    bool storeTorelDocRecords(const QHash<QString, QString> &documentConfigs,
                              const QHash<QString, omObject *> &folderObjects, QString &message);
    // Copies the Word templates of the document folders into the folders of their objects; the
    // failures as "<folder> - <file>".
    QStringList toreldoc_copyTemplates(const QString &sourceFolder, const QString &project,
                                       const QHash<QString, omObject *> &folderObjects);

    DataHost *m_host;
    templateCache::Suites m_suites;
    // What the importer made itself and frees at its next reset.
    QList<omObject *> m_owned;
};
