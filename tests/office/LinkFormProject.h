#pragma once

#include "ExampleProject.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MainWindow;
class viewFormLink;

// The example project for the office documents of link forms, opened in a shown main window: a
// list of Clients (form 41) filtered by name, sum and birth date, and a client card (40) with
// its orders and projects as child lists; the constants VAT and "a~b", the picture of the
// status Open and a project picture named like a barcode's in "_resource", and the EAN-13 code
// in Anna's tags.
class LinkFormProject
{
public:
    static const QString eanCode;

    // False, with the reason in *problem, when the project cannot be made.
    bool open(QString *problem);
    void close();
    // Copies a template into the folder of the form (41 or 40) under the given name.
    bool addTemplate(const QString &path, int formId, const QString &name);
    // The view of the form; the list form filtered to Anna and Bob by sum and birth date
    // unless asked for all records, the card on the given record or on its first.
    viewFormLink *openForm(int formId, bool filtered = true, int recordId = -1);
    // Exports the template; the file the desktop was asked to open, or empty.
    static QString exportDocument(viewFormLink *view, const QString &templateName);
    // Exports the template while another program takes the clipboard once the first part is on
    // it (taken: its length differs by more than two); the messages shown, the file shown if any
    // in *shown.
    static QStringList exportWithClipboardTaken(viewFormLink *view, const QString &templateName, QString *shown);
    // A document read back by the office: text (Writer) or semicolon-separated rows (Calc).
    QString convertedText(const QString &document);

    ExampleProject project;
    MainWindow *window = nullptr;
    QString projectFolder;
    QString resource;
    QTemporaryDir out;
};
