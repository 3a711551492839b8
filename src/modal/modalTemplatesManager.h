#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QString>
#include <QStringList>

class CalcAutomation;
class OfficeObject;
class TemplateStarter;
class WriterAutomation;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;
class omForm;
class omObject;

// The designer's manager of the office templates of one object or form: lists the template
// folder (sub-folders first, then the templates the installed office programs take) or one
// sub-folder with ".." first, opens a template for editing (OfficeStarter::showForEditing: in the
// desktop's LibreOffice, else in the desktop's application for it; where nothing can show it the
// user is told where it is), and renames and deletes templates and sub-folders and makes
// sub-folders. The template folder is
// "<project folder>/<full name>" and nothing outside it: a folder or file name that is not one
// plain path component is never used. A form whose object does not exist gives an empty list in
// which only Close works.
//
// Create makes a new template in the private office: a hidden document of the chosen program
// gets the starter of the form (TemplateStarter), is saved as a template at the chosen path and
// is then opened for editing as Edit does. The template counts as made only when the save
// reported no error and a non-empty file is there; otherwise no file is left, the documents of
// the run are closed and the user is told.
class modalTemplatesManager : public sizeSavingDialog
{
    Q_OBJECT
public:
    // One of object and form is given; a form's object is looked up by the form's object id.
    modalTemplatesManager(QWidget *parent, const WindowHost &host, const omObject *object, const omForm *form);

    // The top of the template folder (empty text) or one of its sub-folders.
    void fillList(const QString &subFolder);
    // The names of the sub-folders of the template folder.
    QStringList subDirNames() const;

    WindowHost host;
    const omObject *object;
    const omForm *form;
    QString templateFolderName;
    QString currentSubFolder;

private slots:
    void createTemplateClicked();
    void tryCreateTemplate(Enums::TemplateType kind, QString path);
    void editTemplate();
    void renameClicked();
    void renameTemplate(const QString &path);
    void renameTemplateReally(const QString &newPath);
    void renameSubDir(const QString &name, const QString &path);
    void renameSubDirReally(const QString &newName, const QString &oldPath);
    void createSubDirClicked();
    void createSubDir(const QString &name);
    void deleteClicked();
    void listSelectionChanged();
    void showContextMenu(const QPoint &position);

private:
    enum EntryKind { TemplateEntry = 0, FolderEntry = 1, UpEntry = 2 };
    QString templateFolder(bool create) const;
    QListWidgetItem *selectedEntry() const;
    static int kindOf(const QListWidgetItem *item);
    void openForEditing(const QString &path);
    // "Opening Word" and so on, for the kinds 1 to 4.
    static QString openingText(Enums::TemplateType kind);
    // Loads the template in the private office and shows it for editing; false when it does not
    // load or cannot be shown. started tells whether the office could be reached at all.
    static bool showTemplate(const QString &path, bool *started = nullptr);

    // The creators, each true when the template was saved (and then shown).
    bool createWordTemplate(const QString &path);
    bool createExcelTemplate(const QString &path);
    bool createWriterTemplate(const QString &path);
    bool createCalcTemplate(const QString &path);
    // After the run's documents were closed: whether the saved template is there, then opened
    // for editing; a failed save leaves no file behind.
    static bool finishTemplate(bool saved, const QString &path);

    // The builders: each writes its starter into the new document (Word: the document, Excel:
    // the sheet), cells from row and column 1. The Excel and Calc ones return the row the
    // starter ended on.
    TemplateStarter starter() const;
    QString helpText() const;
    int excelHelp(OfficeObject *sheet, int startRow);
    int calcHelp(CalcAutomation *calc, int startRow);
    void wordChildLists(OfficeObject *document);
    void writerChildLists(WriterAutomation *writer);
    void excelChildLists(OfficeObject *sheet, int row);
    int calcChildLists(CalcAutomation *calc, int row);
    void wordLinkForm(OfficeObject *document);
    void writerLinkForm(WriterAutomation *writer);
    int excelLinkForm(OfficeObject *sheet);
    int calcLinkForm(CalcAutomation *calc);
    void wordResultForm(OfficeObject *document);
    void writerResultForm(WriterAutomation *writer);
    int excelResultForm(OfficeObject *sheet);
    int calcResultForm(CalcAutomation *calc);
    void wordBalanceForm(OfficeObject *document);
    void writerBalanceForm(WriterAutomation *writer);
    int excelBalanceForm(OfficeObject *sheet);
    int calcBalanceForm(CalcAutomation *calc);

    QListWidget *m_list = nullptr;
    QToolButton *m_create = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_createDir = nullptr;
    QMenu *m_menu = nullptr;
    // The creator found no office to work with.
    bool m_officeMissing = false;
};
