#pragma once

#include "widgets/sizeSavingDialog.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class DataHost;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QBoxLayout;
class omObject;

// The import of a Torel.Doc installation as a new project: one tool button per document folder
// beside the chosen program file and, per document, a page of its fields with a kind chooser
// (String, Number or Date) each. "Import" builds the project through the importer and reports
// the outcome through ImportTorelDoc. The dialog never starts the program file; it only reads
// the files of its folder. It owns the objects it read and deletes itself when it closes.
class modalImportTorelDoc : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalImportTorelDoc(QWidget *parent, DataHost *host, const QString &iniPath, const QStringList &existingNames,
                        const QString &programFile);
    ~modalImportTorelDoc() override;

signals:
    // ok and message are the importer's, name the project's name as imported.
    void ImportTorelDoc(bool ok, QString message, QString name);

private slots:
    void dbNameEdited(const QString &text);
    void objToolClicked(bool checked);
    void openObjForm(const QString &folder);
    void fieldTypeChanged(int index);
    void import();

private:
    void buildForm();
    void readDocumentConfigs();
    void readConstants(const QString &path);
    void addPage(const QString &folder, omObject *object);
    QComboBox *makeKindCombo(int objectId, int fieldId, int kind, bool disabled);
    void uncheckTools();

    DataHost *m_host;
    QString m_programFile;
    QStringList m_existingNames;
    // Document folder to the path of its "config.xml", in name order.
    QMap<QString, QString> m_documentFolders;
    int m_nextObjectId = 1;
    // By id; owned.
    QMap<int, omObject *> m_objects;
    // Document folder to the id of the object read from it.
    QHash<QString, int> m_folderObjects;
    QHash<QString, QString> m_constants;
    // Document folder to the index of its object's page.
    QHash<QString, int> m_pageByFolder;

    QLineEdit *m_name = nullptr;
    QBoxLayout *m_toolbar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_import = nullptr;
};
