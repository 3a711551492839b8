/*
 * Prepares a project with two link forms and drives exports from them. open() has to succeed
 * first: it changes the base while the project is closed, reopens it, stores the forms and creates
 * the folders that the other methods rely on. After that a test adds a template, opens a form,
 * exports it and has soffice turn the document into plain text for comparison.
 */
#include "LinkFormProject.h"

#include "DialogAnswerer.h"
#include "FileOpenerRecorder.h"
#include "ProjectFixture.h"
#include "externalTool.h"
#include "structureText.h"

#include "aFilter/avFilterLink.h"
#include "control/ctrlFilterNumber.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeClipboard.h"
#include "structure/StructureOwner.h"
#include "view/viewFormLink.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

// Twelve digits without the check digit. EAN-13 gives 20 + 3 * 23 = 89 for them, so the digit that
// completes the code is 1.
const QString LinkFormProject::eanCode = QStringLiteral("400638133393");

namespace {

// The id 41, the name and the number 9 recur in formFolder() and openForm(), so they must change
// together.
const char *const listForm =
    "<FR t=\"1\" id=\"41\" n=\"Clients\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" f=\"1\" /><F id=\"6\" t=\"3\" l=\"1\" f=\"1\" /><F id=\"9\" t=\"2\" l=\"1\" f=\"1\" tot=\"1\" />"
    "</FF></FR>";
const char *const cardForm =
    "<FR t=\"1\" id=\"40\" n=\"Client card\" oid=\"3\" btn=\"1,3,4\" etabs=\"1\" tabs=\"1\" >"
    "<FF><F id=\"5\" t=\"1\" l=\"1\" /></FF>"
    "<CC><C n=\"Orders\" c_oid=\"12\" rel=\"1\" ctrl=\"1\" /><C n=\"Projects\" c_oid=\"5\" rel=\"2\" ctrl=\"1\" /></CC></FR>";

// Any id other than 41 counts as the card. The names must match those in the form texts above.
QString formFolder(int formId)
{
    return formId == 41 ? QStringLiteral("Clients") : QStringLiteral("Client card");
}

} // namespace

bool LinkFormProject::open(QString *problem)
{
    if (!project.open(problem))
        return false;
    // The shell changes the base while no window holds it; reopen() then loads the new tags.
    project.close();
    if (project.fixture->shell(QString("UPDATE t3 SET f8 = '%1' WHERE f0 = 42;").arg(eanCode)).exitCode != 0) {
        *problem = QStringLiteral("the tags cannot be set");
        return false;
    }
    if (!project.reopen()) {
        *problem = QStringLiteral("the example project does not open again");
        return false;
    }
    window = project.window;
    if (!window->structure()->storeChanges({}, {structureText::form(listForm), structureText::form(cardForm)})) {
        *problem = QStringLiteral("the forms are not stored");
        return false;
    }
    window->getConstants()->insert("VAT", "20");
    window->getConstants()->insert("a~b", "tilde");
    projectFolder = window->projectFolder(window->projectName);
    resource = QDir(projectFolder).filePath("_resource");
    QImage open(30, 20, QImage::Format_RGB32);
    open.fill(Qt::red);
    // The folder must come first, because QImage::save() does not create it. The chain stops at
    // the first failure.
    const bool made = QDir().mkpath(resource) && open.save(QDir(resource).filePath("Open.png"))
                      && open.save(QDir(resource).filePath("barcode_logo.png"))
                      && QDir(projectFolder).mkpath(formFolder(41)) && QDir(projectFolder).mkpath(formFolder(40));
    if (!made) {
        *problem = QStringLiteral("the project's folders cannot be made");
        return false;
    }
    window->resize(1100, 700);
    window->show();
    return true;
}

void LinkFormProject::close()
{
    project.close();
}

bool LinkFormProject::addTemplate(const QString &path, int formId, const QString &name)
{
    // QFile::copy() does not overwrite, so adding a second template under a name already used
    // returns false.
    return QFile::copy(path, QDir(projectFolder).filePath(formFolder(formId) + QLatin1Char('/') + name));
}

viewFormLink *LinkFormProject::openForm(int formId, bool filtered, int recordId)
{
    window->showForm(formId, recordId, false);
    // Views are found by object name, such as "viewForm_41"; null comes back when there is none.
    auto view = window->findChild<viewFormLink *>(QStringLiteral("viewForm_%1").arg(formId));
    if (!view || formId != 41)
        return view;
    auto sum = qobject_cast<ctrlFilterNumber *>(view->filterPane->control(9));
    if (filtered)
        sum->setValues(2, 5, 4, 2000);
    else
        sum->clear();
    // The date fields are told apart only by how their object names begin. Without a filter they
    // are emptied, so that nothing from an earlier opening remains.
    for (QLineEdit *edit : view->filterPane->findChildren<QLineEdit *>()) {
        if (edit->objectName().startsWith("begin"))
            edit->setText(filtered ? "01.01.2000" : QString());
        else if (edit->objectName().startsWith("end"))
            edit->setText(filtered ? "31.12.2000" : QString());
    }
    return view;
}

QString LinkFormProject::exportDocument(viewFormLink *view, const QString &templateName)
{
    FileOpenerRecorder desktop;
    // The slot is called by name; if name or arguments do not match, nothing runs and the result
    // is empty.
    QMetaObject::invokeMethod(view, "exportToOfficeClicked", Q_ARG(QString, templateName), Q_ARG(QString, QString()));
    return desktop.opened.value(0);
}

QStringList LinkFormProject::exportWithClipboardTaken(viewFormLink *view, const QString &templateName, QString *shown)
{
    bool taken = false;
    QMetaObject::Connection taking = QObject::connect(OfficeClipboard::instance(), &OfficeClipboard::changed, [&taken] {
        // The replacement text changes the clipboard again, so only the first change may trigger
        // it.
        if (taken)
            return;
        taken = true;
        // Waits for the next turn of the event loop, when the export's own clipboard call has
        // returned.
        QTimer::singleShot(0, [] {
            OfficeClipboard::setText("a much longer text that another program put on the clipboard meanwhile");
        });
    });
    DialogAnswerer answerer;
    answerer.clickButton("OK");
    *shown = exportDocument(view, templateName);
    // The handler refers to the local flag and must not outlive this call.
    QObject::disconnect(taking);
    return answerer.seenTexts();
}

QString LinkFormProject::convertedText(const QString &document)
{
    const bool sheet = !document.endsWith(".odt");
    // A profile of its own keeps this office apart from the user's settings and from an office
    // already running.
    const QString profile = "-env:UserInstallation=file://" + out.filePath("profile");
    const QString folder = out.filePath(sheet ? "csv" : "txt");
    // 59 is the character code of the semicolon, 34 that of the double quote.
    const QString filter = sheet ? "csv:Text - txt - csv (StarCalc):59,34,76" : "txt:Text (encoded):UTF8";
    if (runTool("soffice", {profile, "--headless", "--convert-to", filter, "--outdir", folder, document}).exitCode != 0)
        return QString();
    QFile file(QDir(folder).filePath(QFileInfo(document).completeBaseName() + (sheet ? ".csv" : ".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // The byte order mark and the line ends differ between outputs; without them tests can compare
    // plain lines.
    text.remove(QChar(0xFEFF));
    text.replace("\r\n", "\n");
    return text.trimmed();
}
