/*
 * Drives the Constructor's panel as a user would and checks the result on screen, in memory and on
 * disk. One DesignerWindow serves the whole run; init gives its panel makers that log their
 * arguments in m_openings and return a FakeDialog, whose signals hand edited parts back to the
 * panel. A test queues its answers, then triggers the command, which returns once its dialogs are
 * closed. verifyAgreement closes the project, reads the stored structure into m_stored, compares
 * it with memory and with the tables, and puts a copy of the container aside for cleanupTestCase.
 */
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "externalTool.h"
#include "structureText.h"
#include "testMain.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/omXml.h"
#include "classes/StructurePassword.h"
#include "classes/iniFile.h"
#include "classes/zizip/zizip.h"
#include "data/dbHelper.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalObjList.h"
#include "structure/StructureOwner.h"

#include <QComboBox>
#include <QDialog>
#include <QDomDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cerrno>
#include <cstring>

using namespace structureText;

namespace {

// The container's file name inside a project folder. blockSaves derives the name it blocks from it
// by adding ".new", so both have to follow the name the program itself uses.
const QString Container = QStringLiteral("Vexa4_5.vst");

// The structure stored in a project's container, read back by the model.
struct StoredStructure
{
    // The lists own what they point to, and the destructor deletes it. The struct is therefore
    // kept behind m_stored and not copied: a copy would delete the same objects a second time.
    QList<omObject *> objects;
    QList<omForm *> forms;
    QList<int> order;
    ~StoredStructure()
    {
        qDeleteAll(objects);
        qDeleteAll(forms);
    }
    const omObject *object(int id) const
    {
        // Null when the structure holds no object with this id, which is what a test sees after a
        // deletion.
        for (const omObject *object : objects)
            if (object->id == id)
                return object;
        return nullptr;
    }
    const omForm *form(int id) const
    {
        for (const omForm *form : forms)
            if (form->id == id)
                return form;
        return nullptr;
    }
    QStringList names() const
    {
        // Objects first, then forms, both in stored order, because verifyAgreement compares this
        // list with takenNames position by position.
        QStringList names;
        for (const omObject *object : objects)
            names << object->fullName();
        for (const omForm *form : forms)
            names << form->fullName();
        return names;
    }
};

// What a structure's objects look like in the base: every table with its columns.
QMap<QString, QStringList> expectedSchema(const QList<omObject *> &objects)
{
    QMap<QString, QStringList> tables;
    for (const omObject *object : objects) {
        const QString table = DB::TableName(object);
        // An object without a table name has no table in the base and is left out of the
        // expectation.
        if (table.isEmpty())
            continue;
        // A table begins with the column f0; the others are named after the field ids. A field of
        // kind 3 takes three columns, so id 3 gives f3, f3_d and f3_m, while a kind without a
        // column adds nothing.
        QStringList columns{"f0"};
        for (const omField *field : object->fields) {
            if (!omField::hasColumn(field->kind))
                continue;
            const QString column = "f" + QString::number(field->id);
            columns << column;
            if (field->kind == 3)
                columns << column + "_d" << column + "_m";
        }
        // The shell side is sorted too, which makes the comparison independent of the order in
        // which columns were added to the table.
        columns.sort();
        columns.removeDuplicates();
        tables.insert(table, columns);
    }
    return tables;
}

// What a save tells while blockSaves keeps a folder in the new container's place: the cause the
// system names on a line of its own.
QString blockedSaveText()
{
    // EISDIR is the system's error for writing to a path that is a folder, which is what
    // blockSaves arranges. The text is asked from the system instead of being spelled out, so the
    // expectation follows its wording.
    return "Error save structure\n" + QString::fromLocal8Bit(std::strerror(EISDIR));
}

} // namespace

// A stand-in for every dialog the Constructor opens: it carries their save signals, which a
// test emits while the dialog runs.
class FakeDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

signals:
    void SaveObject(omObject object, QString lastFieldName);
    // Who owns the pointer differs between these signals. The tests pass forms, calculation
    // sources, final calculations and balance sources from the stack or a unique_ptr, so the
    // receiver has to copy them; child entries and result fields come from new and are handed
    // over.
    void SaveForm(omForm *form, QString lastFieldName);
    void SaveFormChild(omFormLinkChild *child, bool edit);
    void SaveResultField(omFormResResField *field, bool edit);
    void SaveResultCalc(int resultFieldId, omFormResResFieldCalc *calc, int row);
    void SaveResultPostCalc(omFormResPostCalc *calc, int row);
    void SaveBalObj(omFormBalObj *source, bool edit);
    void SetToday(QDate day);
};

// The commands of the Constructor on real projects: each changes the structure, the base and the
// list; after each the sqlite3 shell, Python's zipfile and xmllint check that the base and the
// stored structure agree with what the program reads back.
class TestDesignerCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void templateFolderRenameRefused();
    void deletionRefused_data();
    void deletionRefused();
    void unusedObjectsAreDeletedWithTheirTables();
    void equalChildMakesTheEqualLinkObject();
    void subordinateChildNeedsBothObjects();
    void resultFieldIdsOnlyGrow();
    void dragsUnderThePrefixFilter();
    void upAndDownAtTheEnds_data();
    void upAndDownAtTheEnds();
    void dialogsGetWhatTheyEdit();
    void theProgramsObjectEditorMakesAnObject();
    void commandsWithoutTheirDialogAreDisabled();
    void commandsWithoutASelectionDoNothing();
    void splitterPositionsLiveInTheProjectIni();
    void protectedStructureAsksForItsPassword();
    void projectWithoutObjectsOpensInTheConstructor();

private:
    bool open(const QString &structureText);
    template <class T>
    T *find(const QString &name) const
    {
        return m_designer->find<T>(name);
    }
    sdiObjects *panel() const { return m_designer->designer(); }
    StructureOwner *owner() const { return m_designer->window->structure(); }
    QStringList listed() const;
    bool select(const QString &text) const { return DesignerWindow::select(find<QListWidget>("listObjForm"), text); }
    // Makes the next structure saves fail.
    void blockSaves(bool blocked);
    // Runs the dialog the next command opens: the action gets it while it is shown.
    void answerDialog(const std::function<void(FakeDialog *)> &action);
    // Checks, with the project closed, that memory held what the stored structure holds and that
    // the sqlite3 shell finds the tables and columns it names; then opens the project again when
    // asked. The container is kept for the standard tools.
    void verifyAgreement(bool reopen = true);
    QMap<QString, QStringList> shellSchema() const;

    DesignerWindow *m_designer = nullptr;
    DialogAnswerer *m_answerer = nullptr;
    // The structure the last check read back.
    std::unique_ptr<StoredStructure> m_stored;
    // Copies of the structure containers the commands left.
    QTemporaryDir m_containers;
    // Counts the copies and names them, so the first becomes 001.vst. cleanupTestCase expects as
    // many texts as this number says.
    int m_containerCount = 0;
    // The dialogs the main window gives the panel.
    sdiObjects::DialogMakers m_programDialogs;
    // What the dialog makers were asked for, one line per opening.
    QStringList m_openings;
};

void TestDesignerCommands::init()
{
    // Renewed before each test row, so queued answers, the count of unexpected dialogs and the
    // logged openings start from nothing. The makers are set again as well, since two of the tests
    // replace them.
    m_answerer = new DialogAnswerer;
    m_openings.clear();
    sdiObjects::DialogMakers makers;
    // The stand-in's save signal reaches what the panel gave the maker.
    const auto fake = [this](sdiObjects *parent, const QString &what, auto signal, auto saved) {
        // Logged before the dialog is built, in the order of the calls. The signal comes as a
        // member pointer and saved is the callback the panel supplied, so emitting the one calls
        // the other. The panel is the receiver, which ends the connection when the panel goes.
        m_openings << what;
        auto dialog = new FakeDialog(parent);
        connect(dialog, signal, parent, saved);
        return dialog;
    };
    using Makers = sdiObjects::DialogMakers;
    // The makers outlive init, so they hold fake by value. The logged line names the type, the
    // taken names, the object or "new", and the field. A new object of type 1 gives "object 1
    // [A,B] new " and ends in a blank, because its field name is empty; the expectations keep that
    // blank.
    makers.objectEditor = [=](sdiObjects *parent, int type, const QStringList &taken, const omObject *object,
                              const QString &field, Makers::ObjectSaved saved) {
        return fake(parent,
                    QStringLiteral("object %1 [%2] %3 %4")
                        .arg(type)
                        .arg(taken.join(','), object ? object->fullName() : "new", field),
                    &FakeDialog::SaveObject, saved);
    };
    // The same maker is stored under three form types: 1 for link forms, 2 for result forms and 3
    // for balance forms. The type is captured by value, so the logged number tells which of the
    // three was asked for.
    for (int type : {1, 2, 3})
        makers.formEditors.insert(type, [=](sdiObjects *parent, const QStringList &taken, const omForm *form,
                                            const QString &field, Makers::FormSaved saved) {
            return fake(parent,
                        QStringLiteral("form %1 [%2] %3 %4")
                            .arg(type)
                            .arg(taken.join(','), form ? form->fullName() : "new", field),
                        &FakeDialog::SaveForm, saved);
        });
    // Logs the form's object id, the names and object ids the dialog is given, then the entry
    // being edited. A new entry has neither a child nor a child object, which gives "new -" at the
    // end.
    makers.linkChild = [=](sdiObjects *parent, int objectId, const QStringList &names, const QList<int> &objects,
                           const omFormLinkChild *child, const omObject *childObject, Makers::ChildSaved saved) {
        QStringList ids;
        for (int id : objects)
            ids << QString::number(id);
        return fake(parent,
                    QStringLiteral("child %1 [%2] [%3] %4 %5")
                        .arg(objectId)
                        .arg(names.join(','), ids.join(','), child ? child->name : "new",
                             childObject ? childObject->fullName() : "-"),
                    &FakeDialog::SaveFormChild, saved);
    };
    makers.resultField = [=](sdiObjects *parent, const QStringList &operands, int kind, const omFormResResField *field,
                             Makers::ResultFieldSaved saved) {
        return fake(parent,
                    QStringLiteral("result field [%1] %2 %3")
                        .arg(operands.join(','))
                        .arg(kind)
                        .arg(field ? field->fullName() : "new"),
                    &FakeDialog::SaveResultField, saved);
    };
    // The word "date" or "nodate" records whether the panel allows a date condition for this
    // result field. The last number is the row being edited, -1 for a new source.
    makers.resultCalc = [=](sdiObjects *parent, int objectId, int fieldId, bool dateAllowed,
                            const omFormResResFieldCalc *calc, int row, Makers::ResultCalcSaved saved) {
        return fake(parent,
                    QStringLiteral("source %1 %2 %3 %4 %5")
                        .arg(objectId)
                        .arg(fieldId)
                        .arg(dateAllowed ? "date" : "nodate", calc ? calc->condition : "new")
                        .arg(row),
                    &FakeDialog::SaveResultCalc, saved);
    };
    makers.resultPostCalc = [=](sdiObjects *parent, const QStringList &operands, const omFormResPostCalc *calc,
                                int row, Makers::PostCalcSaved saved) {
        return fake(parent,
                    QStringLiteral("post [%1] %2 %3").arg(operands.join(','), calc ? calc->fullName() : "new").arg(row),
                    &FakeDialog::SaveResultPostCalc, saved);
    };
    // The unnamed text is not logged. A new source is written as -1 in place of an object id,
    // while the form is used without a check, so the panel has to pass one.
    makers.balanceSource = [=](sdiObjects *parent, const QString &, const omFormBal *form, const omFormBalObj *source,
                               Makers::BalanceSourceSaved saved) {
        return fake(parent, QStringLiteral("balance source %1 %2").arg(form->fullName()).arg(source ? source->objectId : -1),
                    &FakeDialog::SaveBalObj, saved);
    };
    // No save signal belongs to the templates, so this maker builds its dialog directly instead of
    // going through fake.
    makers.templates = [this](sdiObjects *parent, const omObject *object, const omForm *form) {
        m_openings << QStringLiteral("templates %1 %2").arg(object ? object->fullName() : "-",
                                                            form ? form->fullName() : "-");
        return new FakeDialog(parent);
    };
    makers.recalcDate = [=](sdiObjects *parent, Makers::DateChosen chosen) {
        return fake(parent, "recalculation date", &FakeDialog::SetToday, chosen);
    };
    // The panel disables the commands whose maker is missing, so it gets the set when it is
    // complete.
    panel()->setDialogMakers(makers);
}

void TestDesignerCommands::cleanup()
{
    delete m_answerer;
}

bool TestDesignerCommands::open(const QString &structureText)
{
    return m_designer->open(structureText);
}

QStringList TestDesignerCommands::listed() const
{
    QStringList texts;
    auto list = find<QListWidget>("listObjForm");
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void TestDesignerCommands::blockSaves(bool blocked)
{
    // A save writes the new container under this name beside the old one. A folder there makes it
    // fail, and the folder inside keeps it from being empty, so it cannot be removed or replaced
    // as an empty one could. Unblocking takes away both.
    const QString fresh = m_designer->fixture().folder() + '/' + Container + ".new";
    if (blocked)
        QVERIFY(QDir().mkpath(fresh + "/blocked"));
    else
        QVERIFY(QDir(fresh).removeRecursively());
}

void TestDesignerCommands::answerDialog(const std::function<void(FakeDialog *)> &action)
{
    m_answerer->answerWith([action](QWidget *widget) {
        auto dialog = qobject_cast<FakeDialog *>(widget);
        QVERIFY(dialog);
        // Run once the answerer is free to answer the boxes the save may show.
        QTimer::singleShot(0, dialog, [action, dialog] {
            // accept follows the action, so the save and its message boxes are over before the
            // dialog closes. The action is copied into both lambdas, but what it captured by
            // reference has to live until then; the tests get this because the command that opened
            // the dialog blocks.
            action(dialog);
            dialog->accept();
        });
    });
}

QMap<QString, QStringList> TestDesignerCommands::shellSchema() const
{
    QMap<QString, QStringList> schema;
    const ProjectFixture::ShellResult shell = m_designer->fixture().shell(".tables\n.schema\n");
    // The shell prints the answer to .tables first and the statements after it, so the text before
    // the first "CREATE " is the list of names. It is laid out in columns, hence the split at runs
    // of blanks and line ends.
    const QString tables = shell.output.section("CREATE ", 0, 0);
    for (const QString &table : tables.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        schema.insert(table, QStringList());
    // Matches statements that stand on one line; the multiline option lets ^ and $ work at line
    // ends. A table whose statement does not match keeps the empty column list it got above and so
    // fails the comparison.
    QRegularExpressionMatchIterator statements =
        QRegularExpression("^CREATE TABLE (\\w+) \\((.*)\\);$", QRegularExpression::MultilineOption)
            .globalMatch(shell.output);
    while (statements.hasNext()) {
        const QRegularExpressionMatch statement = statements.next();
        QStringList columns;
        // The first word of a piece is the column's name: "f0 INTEGER, f1 TEXT" gives f0 and f1.
        // This works as long as no definition has a comma of its own.
        for (const QString &column : statement.captured(2).split(','))
            columns << column.trimmed().section(' ', 0, 0);
        columns.sort();
        if (schema.contains(statement.captured(1)))
            schema[statement.captured(1)] = columns;
    }
    return schema;
}

void TestDesignerCommands::verifyAgreement(bool reopen)
{
    VEXA_REQUIRE_TOOL("sqlite3");
    // Taken while the project is open, since these three describe the panel and the memory; the
    // stored side is read after closing.
    const QStringList listBefore = listed();
    const QStringList names = owner()->takenNames();
    const QList<int> order = owner()->order();
    // The project is closed before its files are read, so the loader and the sqlite3 shell see
    // finished files rather than a base in use.
    m_designer->closeProject();

    // Memory held what the file holds, and the base has the tables and columns it names.
    m_stored.reset(new StoredStructure);
    const QString text = DB::LoadStructureText(&m_designer->fixture(), m_designer->fixture().projectName());
    m_stored->objects = DB::StructureObjects(text);
    m_stored->forms = DB::StructureForms(text);
    QDomDocument document;
    QVERIFY(document.setContent(text));
    // The order of the list is stored apart from the objects, in the seq attribute of OO, such as
    // "1,2,3". It is compared on its own, because a structure may hold the right parts and still
    // list them wrongly.
    m_stored->order = omXml::intList(document.documentElement().firstChildElement("OO").attribute("seq"), true);
    QCOMPARE(m_stored->names(), names);
    QCOMPARE(m_stored->order, order);
    QMap<QString, QStringList> expected = expectedSchema(m_stored->objects);
    // One table of the base belongs to no object. Its columns are given in sorted order like the
    // others.
    expected.insert("struct", {"guid", "version"});
    // Whole maps are compared, so a table or a column left behind by a command fails as surely as
    // a missing one.
    QCOMPARE(shellSchema(), expected);

    // The containers are read by the standard tools together, when the tests are done.
    const QString container = m_designer->fixture().folder() + '/' + Container;
    // The number grows with each copy, which matters because QFile::copy refuses an existing
    // target. Padding to three digits keeps the files sorted in the order of the checks.
    QVERIFY(QFile::copy(container, m_containers.filePath(QString("%1.vst").arg(++m_containerCount, 3, 10, QChar('0')))));

    // Without reopening, the project stays closed and the caller goes on with m_stored or the
    // shell. A test that needs the panel afterwards has to call reopen itself.
    if (!reopen)
        return;
    QVERIFY(m_designer->reopen());
    // The list is rebuilt from the file and has to show what it showed before closing, in the same
    // order.
    QCOMPARE(listed(), listBefore);
}

void TestDesignerCommands::initTestCase()
{
    QVERIFY(m_containers.isValid());
    m_designer = new DesignerWindow;
    m_programDialogs = panel()->dialogMakers();
}

void TestDesignerCommands::cleanupTestCase()
{
    delete m_designer;
    // Every structure container the commands left: Python's zipfile opens it with its password,
    // and the text it holds is well-formed XML.
    QVERIFY(m_containerCount > 0);
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("xmllint");
    // Python gets the folder and the password as arguments, reads the entry v4 of each container,
    // cuts the zero bytes at its end and writes the text next to the container. The zeros have to
    // go because XML does not allow them.
    const ToolResult python = runTool(
        "python3", {"-c",
                    "import glob, os, sys, zipfile\n"
                    "for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.vst'))):\n"
                    "    text = zipfile.ZipFile(path).read('v4', pwd=sys.argv[2].encode())\n"
                    "    open(path + '.xml', 'wb').write(text.rstrip(b'\\0'))\n",
                    m_containers.path(), QString::fromLatin1(zizip::defaultCurrentPassword())});
    QVERIFY2(python.exitCode == 0, python.err.constData());
    QStringList texts;
    for (const QString &name : QDir(m_containers.path()).entryList({"*.xml"}))
        texts << m_containers.filePath(name);
    // One text for each copy, so a container that gave none is noticed before xmllint is run on
    // the list.
    QCOMPARE(texts.size(), m_containerCount);
    const ToolResult lint = runTool("xmllint", QStringList{"--noout"} + texts);
    QVERIFY2(lint.exitCode == 0, lint.err.constData());
}

// ----- the table of commands

namespace {

// The commands of the table below. A value travels as an int in the test data and is cast back for
// the two switches in commands.
enum Command {
    NewObject,
    EditedObjectPrefix,
    EditedObjectFieldRemoved,
    NewLinkForm,
    EditedForm,
    DeleteForm,
    DeleteObject,
    InitialRecordAdded,
    InitialRecordEdited,
    InitialRecordDeleted,
    ResultFieldAdded,
    ResultSourceAdded,
    PostCalcEdited,
    BalanceSourceReplaced,
    ChildEntryDeleted,
};

} // namespace

void TestDesignerCommands::commands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QStringList>("list");

    // The worked example's list in its order; the lists below differ from it by what one command
    // does. Entries show their prefix, so Clients with the prefix P reads PClients and the new
    // form Stock with L reads LStock.
    const QStringList example{"Clients", "Orders", "Items", "Order book", "Sales by client", "Client balance"};
    const QStringList withGoods = example + QStringList{"Goods"};
    const QStringList prefixed{"PClients", "Orders", "Items", "Order book", "Sales by client", "Client balance"};
    const QStringList withForm = example + QStringList{"LStock"};
    const QStringList renamedForm{"Clients", "Orders", "Items", "Order book", "Sales by client", "Client sums"};
    const QStringList withoutForm{"Clients", "Orders", "Items", "Order book", "Sales by client"};
    const QStringList withoutOrders{"Clients", "Items", "Order book", "Sales by client", "Client balance"};
    // Every command undoes itself the same way when its save fails; the failures are tried with
    // the commands that change the base, rename folders or take over what a dialog hands over.
    const struct
    {
        // after is the list once the save has succeeded; failureToo adds a second row that runs
        // the same command with its save blocked.
        const char *name;
        Command command;
        QStringList after;
        bool failureToo;
    } rows[] = {
        {"a new object gets its table", NewObject, withGoods, true},
        {"a new prefix renames the template folder", EditedObjectPrefix, prefixed, true},
        {"a removed field's column goes", EditedObjectFieldRemoved, example, true},
        {"a new link form", NewLinkForm, withForm, false},
        {"an edited form renames its template folder", EditedForm, renamedForm, true},
        {"a deleted form", DeleteForm, withoutForm, false},
        {"a deleted object takes its table along", DeleteObject, withoutOrders, true},
        {"an initial record with texts that are no pairs", InitialRecordAdded, example, true},
        {"an edited initial record keeps its place", InitialRecordEdited, example, false},
        {"a deleted initial record", InitialRecordDeleted, example, false},
        {"a new result field", ResultFieldAdded, example, true},
        {"a new calculation source", ResultSourceAdded, example, false},
        {"an edited final calculation", PostCalcEdited, example, false},
        {"a balance source stored again replaces the old one", BalanceSourceReplaced, example, false},
        {"a deleted child entry", ChildEntryDeleted, example, false},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.name) << int(row.command) << false << row.after;
        // The failing row expects the plain example, whatever after says: a command whose save
        // fails has to leave the list as it was.
        if (row.failureToo)
            QTest::newRow(qPrintable(QString(row.name) + ", save fails")) << int(row.command) << true << example;
    }
}

void TestDesignerCommands::commands()
{
    // Opens the example, performs one command, compares the list and then reads the stored
    // structure back. The two switches go by the same command: the first acts and looks at the
    // panel and the folders, the second looks at m_stored with the project closed.
    QFETCH(int, command);
    QFETCH(bool, saveFails);
    QFETCH(QStringList, list);
    // Orders can be deleted once nothing uses it: its users are taken out first.
    QString text = ProjectFixture::workedExample();
    if (command == DeleteObject) {
        // The four patterns take out a field, the link form, the balance sources and the result
        // fields. The link form is Order book with id 4, so 4 leaves the stored sequence as well;
        // otherwise the order would name a form that is gone.
        text.replace(QRegularExpression("<F id=\"3\" t=\"10\" d=\"3\"[^>]*/>"), QString());
        text.replace(QRegularExpression("<FR t=\"1\".*?</FR>"), QString());
        text.replace(QRegularExpression("<BOO>.*?</BOO>"), QString());
        text.replace(QRegularExpression("<RF>.*?</RF>"), QString());
        text.replace("seq=\"1,2,3,4,5,6\"", "seq=\"1,2,3,5,6\"");
    }
    QVERIFY(open(text));
    // Order book is no longer in the opened structure, so it leaves the expected list, with and
    // without a failing save.
    if (command == DeleteObject)
        list.removeAll("Order book");
    const QString folder = m_designer->fixture().folder();
    // A template folder carries the full name of its object or form. These two are made here so
    // that the renaming commands have something to move.
    QVERIFY(QDir(folder).mkpath("Clients"));
    QVERIFY(QDir(folder).mkpath("Client balance"));
    // Blocked after opening, so the project is created without hindrance and the command's own
    // save meets the block.
    if (saveFails)
        blockSaves(true);
    // Read before the command: nextId is the id a new object will get, and the list is what a
    // failed command has to restore.
    const int nextId = owner()->nextId();
    const QStringList before = listed();

    // The box that tells of a failed save comes after the command's own dialogs and questions.
    const auto act = [&](const std::function<void()> &trigger) {
        // Answers are used in the order they are queued. The cases below queue the answer to the
        // dialog or question before they call act, which leaves this OK for the message about the
        // save.
        if (saveFails)
            m_answerer->clickButton("OK");
        trigger();
    };
    switch (Command(command)) {
    case NewObject: {
        answerDialog([&](FakeDialog *dialog) {
            // The id is taken while the dialog runs. It stays taken even when the save fails, so
            // the check of nextId + 1 after the command holds for both rows.
            omObject goods(owner()->takeNextId(), "Goods", -1);
            goods.fields << omField::createField(1, goods.nextFieldId++, "Title");
            emit dialog->SaveObject(goods, "Title");
        });
        act([&] { find<QToolButton>("btn_Object")->click(); });
        QCOMPARE(owner()->nextId(), nextId + 1);
        if (!saveFails) {
            // The new object is selected together with the field named in the signal, and the main
            // window has a tool button for its id.
            QCOMPARE(panel()->selectedId(), nextId);
            QCOMPARE(panel()->selectedFieldName(), QString("Title"));
            QVERIFY(m_designer->window->findChild<QToolButton *>(QString("tool_%1").arg(nextId)));
        }
        break;
    }
    case EditedObjectPrefix:
    case EditedObjectFieldRemoved: {
        QVERIFY(select("Clients"));
        answerDialog([&](FakeDialog *dialog) {
            // A copy of object 1, so the owner's object changes through the signal alone. takeAt
            // hands the field with id 2 out of the list, and the test then has to delete it. The
            // replacement gets a new id from nextFieldId, so the base loses f2 and gains the
            // columns of another field.
            omObject edited(*owner()->getObject(1));
            if (command == EditedObjectPrefix) {
                edited.prefix = "P";
            } else {
                delete edited.fields.takeAt(1);
                edited.fields << omField::createField(3, edited.nextFieldId++, "Met");
            }
            emit dialog->SaveObject(edited, "Born");
        });
        act([&] { find<QToolButton>("btn_Edit")->click(); });
        // The folder is called PClients in one case out of four: the prefix was edited and the
        // save succeeded. In the other three it is still Clients, which after a failed save means
        // that the templates are found under the old name.
        QCOMPARE(QFileInfo::exists(folder + "/PClients"), command == EditedObjectPrefix && !saveFails);
        QCOMPARE(QFileInfo::exists(folder + "/Clients"), command != EditedObjectPrefix || saveFails);
        if (!saveFails)
            QCOMPARE(find<QListWidget>("listFields")->currentItem()->text(), QString("Born"));
        break;
    }
    case NewLinkForm: {
        answerDialog([&](FakeDialog *dialog) {
            // The form lives on the lambda's stack, so the panel has to have its own copy by the
            // time emit returns.
            omFormLink form(owner()->takeNextId(), "Stock", 3);
            form.prefix = "L";
            emit dialog->SaveForm(&form, QString());
        });
        act([&] { panel()->createLinkForm(); });
        break;
    }
    case EditedForm: {
        QVERIFY(select("Client balance"));
        answerDialog([&](FakeDialog *dialog) {
            // The owner's form keeps its old name; the change is made on a clone, which the
            // unique_ptr deletes after the signal. The new name becomes the owner's through the
            // save, and the template folder follows it.
            std::unique_ptr<omForm> edited(owner()->getForm(6)->clone());
            edited->name = "Client sums";
            emit dialog->SaveForm(edited.get(), "Status");
        });
        act([&] { find<QToolButton>("btn_FormBalance_Edit")->click(); });
        QCOMPARE(QFileInfo::exists(folder + "/Client sums"), !saveFails);
        QCOMPARE(QFileInfo::exists(folder + "/Client balance"), saveFails);
        if (!saveFails)
            QCOMPARE(find<QListWidget>("listFormBal_FiltersList")->currentItem()->text(), QString("Status"));
        break;
    }
    case DeleteForm:
    case DeleteObject:
        QVERIFY(select(command == DeleteForm ? "Client balance" : "Orders"));
        m_answerer->clickButton("Yes");
        act([&] { panel()->deleteOF(); });
        // Holds for both commands: deleting the form Client balance does not take its template
        // folder along.
        QVERIFY(QFileInfo::exists(folder + "/Client balance"));
        break;
    case InitialRecordAdded:
        QVERIFY(select("Items"));
        // Three of these texts are pairs: "1||,Parcel", "2||,3" and "2||,4". The later value for
        // field 2 replaces the earlier one, which leaves Parcel and 4. A field id that is no
        // number, a text without the separator, one with two of them and an empty text are
        // dropped. The -1 asks for a new record.
        act([&] { panel()->objInitialRecord_ModalResult(-1, {"1||,Parcel", "2||,3", "x||,bad", "2", "1||,a||,b", "", "2||,4"}); });
        break;
    case InitialRecordEdited:
        QVERIFY(select("Items"));
        // The first argument is the row to replace, so the first record changes and their number
        // stays at two.
        act([&] { panel()->objInitialRecord_ModalResult(0, {"1||,Post", "2||,5"}); });
        break;
    case InitialRecordDeleted:
        QVERIFY(select("Items"));
        // The records are on the second tab, and the command works on the selected row, so both
        // are set before it is called.
        find<QTabWidget>("tabWidget_ObjFieldsInitials")->setCurrentIndex(1);
        find<QTableWidget>("tbl_ObjInitialRecords")->selectRow(0);
        m_answerer->clickButton("Yes");
        act([&] { panel()->deleteObjInitialRecord(); });
        break;
    case ResultFieldAdded:
        QVERIFY(select("Sales by client"));
        answerDialog([](FakeDialog *dialog) {
            // Made with new and not deleted here: the signal hands the field over to the panel,
            // which also gives it its id.
            auto field = new omFormResResField;
            field->name = "Margin";
            emit dialog->SaveResultField(field, false);
        });
        act([&] { find<QToolButton>("btn_FormResultFieldAdd")->click(); });
        break;
    case ResultSourceAdded:
        QVERIFY(select("Sales by client"));
        // Row 1 is the result field with id 2, the same id the signal passes on. The -1 at the end
        // of the signal appends the source instead of replacing one.
        find<QTableWidget>("tbl_FormResultFieldsRes")->selectRow(1);
        answerDialog([](FakeDialog *dialog) {
            omFormResResFieldCalc source;
            source.objectId = 2;
            source.linkFieldId = 2;
            source.sumFieldId = 4;
            // Quotes, an ampersand and angle brackets have a meaning in XML, so the condition
            // comes back from the file unchanged if they are escaped on writing and decoded on
            // reading.
            source.condition = "[Sum]>\"5\" & <b>";
            emit dialog->SaveResultCalc(2, &source, -1);
        });
        act([&] { find<QToolButton>("btn_FormResultCalcAdd")->click(); });
        break;
    case PostCalcEdited:
        QVERIFY(select("Sales by client"));
        find<QTableWidget>("tbl_FormResultPostCalcs")->selectRow(0);
        answerDialog([](FakeDialog *dialog) {
            omFormResPostCalc calc;
            // The name looks like a placeholder of QString::arg, which a later arg call would fill
            // in. The formula ends in a line break, which XML reads as a blank when it stands
            // unescaped in an attribute. Both have to come back as typed.
            calc.name = "Half %1";
            calc.formula = "[Turnover]/2\n";
            emit dialog->SaveResultPostCalc(&calc, 0);
        });
        act([&] { find<QToolButton>("btn_FormResultPostCalcEdit")->click(); });
        break;
    case BalanceSourceReplaced:
        QVERIFY(select("Client balance"));
        find<QListWidget>("listFormBal_ObjList")->setCurrentRow(0);
        answerDialog([](FakeDialog *dialog) {
            omFormBalObj source;
            // Names object 2 again, as the existing source does, but leaves the income field
            // unset. If the source is replaced as a whole, the stored income id becomes -1; if the
            // two were merged, it would still be 4.
            source.objectId = 2;
            source.linkFieldId = 2;
            source.dateFieldId = 3;
            source.expenseFieldId = 4;
            emit dialog->SaveBalObj(&source, true);
        });
        act([&] { find<QToolButton>("btn_FormBalanceObjectEdit")->click(); });
        break;
    case ChildEntryDeleted:
        QVERIFY(select("Order book"));
        find<QTableWidget>("tbl_FormLinkChildren")->selectRow(0);
        m_answerer->clickButton("Yes");
        act([&] { panel()->deleteFormLinkChild(); });
        break;
    }

    // The last window seen has to be the message about the save. The block is lifted before the
    // project is closed and read back, so that it concerns the command and nothing after it.
    if (saveFails) {
        QCOMPARE(m_answerer->seenTexts().last(), blockedSaveText());
        QCOMPARE(listed(), before);
        blockSaves(false);
    }
    QCOMPARE(listed(), list);
    QCOMPARE(m_answerer->unexpected(), 0);
    // The project is left closed. What follows looks at the file, where a failed command must have
    // left the example's values.
    verifyAgreement(false);

    // What the command left, read back from the file.
    const omObject *items = m_stored->object(3);
    // The ids are those of the example: 5 is its result form and 6 its balance form, which is what
    // makes the casts valid. After DeleteForm the balance pointer is null, and the switch does not
    // touch it in that case.
    const auto *results = static_cast<const omFormRes *>(m_stored->form(5));
    const auto *balance = static_cast<const omFormBal *>(m_stored->form(6));
    switch (Command(command)) {
    case EditedObjectFieldRemoved:
        QCOMPARE(bool(m_stored->object(1)->fieldById(2)), saveFails);
        break;
    case InitialRecordAdded:
        // The example has two records. A new one goes to the end, which is why the last one is
        // compared.
        QCOMPARE(items->initialRecords.size(), saveFails ? 2 : 3);
        if (!saveFails)
            QCOMPARE(items->initialRecords.last(), (QHash<int, QString>{{1, "Parcel"}, {2, "4"}}));
        break;
    case InitialRecordEdited:
        QCOMPARE(items->initialRecords.first().value(1), QString(saveFails ? "Delivery" : "Post"));
        QCOMPARE(items->initialRecords.size(), 2);
        break;
    case InitialRecordDeleted:
        QCOMPARE(items->initialRecords.size(), saveFails ? 2 : 1);
        break;
    case ResultFieldAdded:
        QCOMPARE(results->resultFields.size(), saveFails ? 2 : 3);
        // The file keeps the next free id with the form: 4 once the new field has taken 3, and
        // still 3 when the save failed.
        QCOMPARE(results->nextResultFieldId, saveFails ? 3 : 4);
        break;
    case ResultSourceAdded:
        QCOMPARE(results->resultFieldById(2)->sources.size(), saveFails ? 0 : 1);
        if (!saveFails)
            QCOMPARE(results->resultFieldById(2)->sources.first()->condition, QString("[Sum]>\"5\" & <b>"));
        break;
    case PostCalcEdited:
        QCOMPARE(results->postCalcs.first()->name, QString(saveFails ? "Average" : "Half %1"));
        if (!saveFails)
            QCOMPARE(results->postCalcs.first()->formula, QString("[Turnover]/2\n"));
        break;
    case BalanceSourceReplaced:
        QCOMPARE(balance->sources.size(), 1);
        QCOMPARE(balance->balanceObject(2)->incomeFieldId, saveFails ? 4 : -1);
        break;
    default:
        break;
    }
}

void TestDesignerCommands::templateFolderRenameRefused()
{
    QVERIFY(open(ProjectFixture::workedExample()));
    const QString folder = m_designer->fixture().folder();
    QVERIFY(QDir(folder).mkpath("Clients"));
    // Renaming never fails on open files here: a taken, non-empty target makes it fail.
    QVERIFY(QDir(folder).mkpath("PClients/inside"));
    QVERIFY(select("Clients"));
    answerDialog([&](FakeDialog *dialog) {
        omObject edited(*owner()->getObject(1));
        // One edit asks for a new prefix and for the removal of a field. The refused rename has to
        // stop the whole edit, so the checks below find both the prefix and field 2 as they were,
        // and the base still has its column.
        edited.prefix = "P";
        delete edited.fields.takeAt(1);
        emit dialog->SaveObject(edited, QString());
    });
    m_answerer->clickButton("OK");
    find<QToolButton>("btn_Edit")->click();
    QCOMPARE(m_answerer->seenTexts().last(), QString("Cannot rename object. Maybe some of its templates are opened."));
    QCOMPARE(owner()->getObject(1)->prefix, QString());
    QVERIFY(owner()->getObject(1)->fieldById(2));
    QVERIFY(QFileInfo::exists(folder + "/Clients"));
    verifyAgreement();
    // Asked once more after reopening, now of the object read from the file.
    QVERIFY(owner()->getObject(1)->fieldById(2));

    // A stored name that is no single folder name renames nothing.
    QVERIFY(select("Clients"));
    answerDialog([&](FakeDialog *dialog) {
        omObject edited(*owner()->getObject(1));
        // With this prefix the full name is "../Clients", which as a path would lead out of the
        // project folder. The object is saved under that name all the same, but its folder stays
        // Clients, and the folder above still holds just Demo.
        edited.prefix = "../";
        emit dialog->SaveObject(edited, QString());
    });
    find<QToolButton>("btn_Edit")->click();
    QVERIFY(QFileInfo::exists(folder + "/Clients"));
    QCOMPARE(owner()->getObject(1)->fullName(), QString("../Clients"));
    QCOMPARE(QDir(folder + "/..").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Demo"});
    QCOMPARE(m_answerer->unexpected(), 0);
}

// ----- deleting objects

void TestDesignerCommands::deletionRefused_data()
{
    // A row is a small structure in which one thing uses the object to be deleted, together with
    // the message that has to name the user.
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QString>("forms");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("message");

    const QString items = object(3, "Items", {field(1, 1, "Item"), field(2, 2, "Qty")});
    const QString stores = object(5, "Stores", {field(1, 1, "Store"), field(2, 2, "Total")});
    // Stores again, but its second field links to object 3, Items, in place of the plain number
    // field.
    const QString storesLinked = object(5, "Stores", {field(1, 1, "Store"), link(2, "Item", 3)});
    // The equal-link object joins 3 and 5 by two link fields. Its prefix ~ is part of the listed
    // name, so it is selected as ~Items-Stores.
    const QString pair = object(7, "Items-Stores", {link(1, "Items", 3, true), link(2, "Stores", 5, true)}, 2, "~");
    const QString used = "Cannot be removed: the object <b>Items</b> is used in forms (%1).";
    QTest::newRow("an Object field of another object") << items + storesLinked << QString() << "Items"
                                                       << "Cannot be removed: the object <b>Items</b> is used in other "
                                                          "objects (Stores).";
    QTest::newRow("a form built on it")
        << items + stores << "<FR t=\"1\" id=\"10\" n=\"List\" oid=\"3\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF></FR>"
        << "Items" << used.arg("List");
    QTest::newRow("a child entry")
        << items + stores
        << "<FR t=\"1\" id=\"10\" n=\"Stock\" oid=\"5\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF><CC><C n=\"In\" "
           "c_oid=\"3\" rel=\"1\" /></CC></FR>"
        << "Items" << used.arg("Stock");
    QTest::newRow("a balance source")
        << items + stores
        << "<FR t=\"3\" id=\"10\" n=\"Bal\" oid=\"5\" oh=\"\" dh=\"\" ih=\"\" eh=\"\" bh=\"\" ><FF nid=\"1\"></FF>"
           "<BOO><BO oid=\"3\" lfid=\"1\" ofid_d=\"1\" ofid_i=\"2\" ofid_e=\"-1\" ofid_ex=\"\" /></BOO></FR>"
        << "Items" << used.arg("Bal");
    QTest::newRow("a calculation source of a result form")
        << items + stores
        << "<FR t=\"2\" id=\"10\" n=\"Sums\" oid=\"5\" btn=\"\" etabs=\"\" rt=\"1\" nrfid=\"2\" ><FF></FF><RF><C id=\"1\" "
           "n=\"Qty\" cd=\"1\" cp=\"1\" ><CS oid=\"3\" lfid=\"1\" sfid=\"2\" plus=\"1\" /></C></RF></FR>"
        << "Items" << used.arg("Sums");
    // The form is built on Stores and has no child entries; a single field that refers to field 2
    // of object 3 is enough to hold Items.
    QTest::newRow("a sum of a link-form field")
        << items + stores
        << "<FR t=\"1\" id=\"10\" n=\"Stock\" oid=\"5\" btn=\"\" etabs=\"\" tabs=\"\" ><FF><F id=\"2\" t=\"2\" l=\"1\" "
           "c_oid=\"3\" c_fid=\"2\" /></FF></FR>"
        << "Items" << used.arg("Stock");
    // The child entry names object 3, not 7. With rel 2 on a form built on object 5 it depends on
    // the object that pairs 3 and 5, so deleting 7 is refused, with a message of its own.
    QTest::newRow("the equal-link object behind an equal child")
        << items + stores + pair
        << "<FR t=\"1\" id=\"10\" n=\"Stock\" oid=\"5\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF><CC><C n=\"Pairs\" "
           "c_oid=\"3\" rel=\"2\" /></CC></FR>"
        << "~Items-Stores" << "Object is used in forms (Stock)";
}

void TestDesignerCommands::deletionRefused()
{
    QFETCH(QString, objects);
    QFETCH(QString, forms);
    QFETCH(QString, deleted);
    QFETCH(QString, message);
    // The column holds the objects as one text, while structure takes them as a list. split
    // swallows the closing tag, so it is put back on each part.
    QStringList parts = objects.split("</O>", Qt::SkipEmptyParts);
    for (QString &part : parts)
        part += "</O>";
    QVERIFY(open(structure(parts, QString(), {forms})));
    QVERIFY(select(deleted));
    const QStringList before = listed();
    // Yes answers the question before the deletion, OK the refusal that follows it. The order of
    // the two lines is the order in which they are used.
    m_answerer->clickButton("Yes");
    m_answerer->clickButton("OK");
    panel()->deleteOF();
    QCOMPARE(m_answerer->seenTexts().last(), message);
    QCOMPARE(listed(), before);
    QCOMPARE(m_answerer->unexpected(), 0);
    verifyAgreement(false);
}

void TestDesignerCommands::unusedObjectsAreDeletedWithTheirTables()
{
    const QString pair = object(7, "Items-Stores", {link(1, "Items", 3, true), link(2, "Stores", 5, true)}, 2, "~");
    QVERIFY(open(structure({object(3, "Items", {field(1, 1, "Item")}), object(5, "Stores", {field(1, 1, "Store")}), pair},
                           "3,5,7")));
    // The equal-link object goes first, with its link table; then nothing holds Items.
    for (const QString name : {"~Items-Stores", "Items"}) {
        // The names come in an order that matters: while the pair exists, its link field holds
        // Items, and deleting Items would be refused. verifyAgreement reopens the project after
        // each deletion, so the second one starts from the stored result of the first.
        QVERIFY(select(name));
        m_answerer->clickButton("Yes");
        panel()->deleteOF();
        QVERIFY(!listed().contains(name));
        verifyAgreement();
    }
    QCOMPARE(listed(), QStringList{"Stores"});
    // With its neighbours gone, the selection has moved to the object that is left.
    QCOMPARE(find<QListWidget>("listObjForm")->currentItem()->text(), QString("Stores"));
    verifyAgreement(false);
    // Asked while the project is closed. Items has lost its table and so has the pair, which
    // leaves the table of object 5 and the one that belongs to no object.
    QCOMPARE(shellSchema().keys(), (QStringList{"struct", "t5"}));
    QVERIFY(m_designer->reopen());

    // The last entry: the object page is emptied and no form can be made.
    QVERIFY(select("Stores"));
    m_answerer->clickButton("Yes");
    panel()->deleteOF();
    QVERIFY(listed().isEmpty());
    QVERIFY(!find<QToolButton>("btn_Form")->isEnabled());
    QCOMPARE(find<QLineEdit>("lineName")->text(), QString());
    QCOMPARE(m_answerer->unexpected(), 0);
    verifyAgreement(false);
}

// ----- child entries

void TestDesignerCommands::equalChildMakesTheEqualLinkObject()
{
    const QString forms = "<FR t=\"1\" id=\"10\" n=\"Stock\" oid=\"5\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF></FR>"
                          "<FR t=\"1\" id=\"11\" n=\"Items list\" oid=\"3\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF></FR>";
    QVERIFY(open(structure({object(3, "Items", {field(1, 1, "Item")}), object(5, "Stores", {field(1, 1, "Store")})},
                           "3,5,10,11", {forms})));
    // Adds a child entry with relation 2, equal, to the form named. With fails set the save is
    // blocked around the command. The OK is queued after the dialog's answer, because the message
    // appears while that dialog is still open.
    const auto addEqualChild = [&](const QString &form, int childObject, bool fails) {
        QVERIFY(select(form));
        if (fails)
            blockSaves(true);
        answerDialog([&](FakeDialog *dialog) {
            auto child = new omFormLinkChild;
            child->name = "Pairs";
            child->childObjectId = childObject;
            child->relation = 2;
            emit dialog->SaveFormChild(child, false);
        });
        if (fails)
            m_answerer->clickButton("OK");
        find<QToolButton>("btn_FormLinkChildAdd")->click();
        if (fails)
            blockSaves(false);
    };

    // A failed save leaves neither the object nor its table; the id stays taken.
    addEqualChild("Stock", 3, true);
    // Memory still counts the id the failed attempt took: 20 is gone and 21 comes next. The
    // reopening inside verifyAgreement is what makes 20 available to the second attempt.
    QCOMPARE(owner()->nextId(), 21);
    QCOMPARE(listed(), (QStringList{"Items", "Stores", "Stock", "Items list"}));
    verifyAgreement();

    addEqualChild("Stock", 3, false);
    QCOMPARE(m_openings.last(), QString("child 5 [] [] new -"));
    // Found by the ids of the two objects it joins. Its name is made of both names and it is kept
    // out of the menu. The fields link to 3 and then to 5, in the order of the ids, although the
    // form is built on 5.
    const omObject *pair = owner()->getEqualLinkObject(3, 5);
    QVERIFY(pair);
    // The id the failed save took was never stored; with its table gone it is free again.
    QCOMPARE(pair->id, 20);
    QCOMPARE(pair->fullName(), QString("~Items-Stores"));
    QCOMPARE(pair->inMenu, false);
    QCOMPARE(static_cast<const omObjField *>(pair->fields.at(0))->linkedObjectId, 3);
    QCOMPARE(static_cast<const omObjField *>(pair->fields.at(1))->linkedObjectId, 5);
    QCOMPARE(listed(), (QStringList{"Items", "Stores", "Stock", "Items list", "~Items-Stores"}));
    QCOMPARE(find<QTableWidget>("tbl_FormLinkChildren")->item(0, 2)->text(), QString("equal"));
    verifyAgreement(false);
    // The link table is named after the two joined ids and not after the pair's own id, 20.
    QVERIFY(shellSchema().contains("t3_5"));
    QVERIFY(m_designer->reopen());

    // The pair (3, 5) from the other side finds the same object.
    addEqualChild("Items list", 5, false);
    // Now the form is built on 3 and the child is 5, the reverse of the first time. The pair
    // already there serves both directions, so no second one is made.
    QCOMPARE(owner()->objects().size(), 4);
    QCOMPARE(m_answerer->unexpected(), 0);
    verifyAgreement(false);
}

void TestDesignerCommands::subordinateChildNeedsBothObjects()
{
    const QString forms = "<FR t=\"1\" id=\"10\" n=\"Stock\" oid=\"5\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF></FR>";
    QVERIFY(open(structure({object(3, "Items", {field(1, 1, "Item")}), object(5, "Stores", {field(1, 1, "Store")})},
                           "3,5,10", {forms})));
    const auto addChild = [&](int childObject) {
        // Relation 1 makes the child subordinate. No object is put between the two; instead the
        // child object needs a link field to the form's object, which the panel adds when it is
        // missing.
        answerDialog([&](FakeDialog *dialog) {
            auto child = new omFormLinkChild;
            child->name = "In store";
            child->childObjectId = childObject;
            child->relation = 1;
            emit dialog->SaveFormChild(child, false);
        });
        find<QToolButton>("btn_FormLinkChildAdd")->click();
    };
    QVERIFY(select("Stock"));
    // A child object that is gone: nothing is appended, nothing saved.
    addChild(9);
    QVERIFY(static_cast<omFormLink *>(owner()->getForm(10))->children.isEmpty());
    QCOMPARE(find<QTableWidget>("tbl_FormLinkChildren")->rowCount(), 0);

    addChild(3);
    // Object 3 had no link to object 5 before. The entry has made one, with the prefix ~ before
    // the name of the object it leads to and the display value 3.
    const omField *inLink = owner()->getObject(3)->inLinkFieldTo(5);
    QVERIFY(inLink);
    QCOMPARE(inLink->fullName(), QString("~Stores"));
    QCOMPARE(inLink->display, 3);
    QCOMPARE(find<QTableWidget>("tbl_FormLinkChildren")->item(0, 0)->text(), QString("In store"));
    verifyAgreement();

    // A second entry for the same pair adds no second field.
    QVERIFY(select("Stock"));
    addChild(3);
    QCOMPARE(owner()->getObject(3)->inLinkFields().size(), 1);
    QCOMPARE(m_answerer->unexpected(), 0);
}

// ----- result fields

void TestDesignerCommands::resultFieldIdsOnlyGrow()
{
    // The form starts without result fields and with its counter at 7, so the first two fields get
    // 7 and 8. Field 8 is then deleted, and the third still gets 9: the id is not given out again.
    // The counter in the file ends at 10.
    const QString forms = "<FR t=\"2\" id=\"10\" n=\"Sums\" oid=\"3\" btn=\"\" etabs=\"\" rt=\"1\" nrfid=\"7\" ><FF></FF></FR>";
    QVERIFY(open(structure({object(3, "Items", {field(1, 1, "Item"), field(2, 2, "Qty")})}, "3,10", {forms})));
    QVERIFY(select("Sums"));
    const auto add = [&](const QString &name) {
        answerDialog([&](FakeDialog *dialog) {
            auto field = new omFormResResField;
            field->name = name;
            emit dialog->SaveResultField(field, false);
        });
        find<QToolButton>("btn_FormResultFieldAdd")->click();
    };
    add("First");
    QCOMPARE(m_openings.last(), QString("result field [Item,Qty] 1 new"));
    add("Second");
    // Looked up anew at each call, because reopening the project makes new forms and a kept
    // pointer would be stale.
    auto form = [&] { return static_cast<omFormRes *>(owner()->getForm(10)); };
    QCOMPARE(form()->resultFields.at(0)->id, 7);
    QCOMPARE(form()->resultFields.at(1)->id, 8);
    auto table = find<QTableWidget>("tbl_FormResultFieldsRes");
    QCOMPARE(table->item(1, 0)->text(), QString("Second"));
    QVERIFY(table->item(1, 0)->isSelected());

    table->selectRow(1);
    m_answerer->clickButton("Yes");
    panel()->deleteFormResultField();
    // The deleted row was the last one, so the selection goes to the row before it.
    QVERIFY(table->item(0, 0)->isSelected());
    add("Third");
    QCOMPARE(form()->resultFields.at(1)->id, 9);
    QCOMPARE(m_answerer->unexpected(), 0);
    verifyAgreement();
    QCOMPARE(form()->nextResultFieldId, 10);
}

// ----- the order of the list

void TestDesignerCommands::dragsUnderThePrefixFilter()
{
    // A, C and E have the prefix x, B and D have none, so choosing x hides the ids 2 and 4. The
    // tests compare owner()->order(), which still contains them, to see where the hidden entries
    // end up.
    QVERIFY(open(structure({object(1, "A", {field(1, 1, "N")}, 1, "x"), object(2, "B", {field(1, 1, "N")}),
                            object(3, "C", {field(1, 1, "N")}, 1, "x"), object(4, "D", {field(1, 1, "N")}),
                            object(5, "E", {field(1, 1, "N")}, 1, "x")},
                           "1,2,3,4,5")));
    auto box = find<QComboBox>("boxFilterPrefix");
    QCOMPARE(box->count(), 2);
    box->setCurrentIndex(1);
    QCOMPARE(listed(), (QStringList{"xA", "xC", "xE"}));
    auto list = find<QListWidget>("listObjForm");
    const auto dropOn = [&](int row, bool lowerHalf) {
        // One pixel inside the row's upper or lower edge, so the point falls clearly into one half
        // and still belongs to this row.
        const QRect rect = list->visualItemRect(list->item(row));
        panel()->dropOnList(QPoint(rect.center().x(), lowerHalf ? rect.bottom() - 1 : rect.top() + 1));
    };

    // xE dropped on the upper half of xC goes before it, whatever the hidden entries.
    QVERIFY(select("xE"));
    dropOn(1, false);
    // 1,2,3,4,5 has become 1,2,5,3,4: 5 stands directly before 3, and the hidden 2 and 4 keep
    // their places relative to the rest.
    QCOMPARE(owner()->order(), (QList<int>{1, 2, 5, 3, 4}));
    QCOMPARE(listed(), (QStringList{"xA", "xE", "xC"}));
    QCOMPARE(list->currentItem()->text(), QString("xE"));

    // xA dropped on the lower half of xC goes after it.
    QVERIFY(select("xA"));
    dropOn(2, true);
    // 1 stands right after 3, and the hidden 4 is still behind it.
    QCOMPARE(owner()->order(), (QList<int>{2, 5, 3, 1, 4}));

    // On itself and below its own place at the end nothing moves.
    dropOn(2, false);
    QVERIFY(select("xA"));
    panel()->dropOnList(QPoint(5, list->viewport()->height() - 2));
    QCOMPARE(owner()->order(), (QList<int>{2, 5, 3, 1, 4}));
    // Below the last entry: after the last one shown.
    QVERIFY(select("xE"));
    panel()->dropOnList(QPoint(5, list->viewport()->height() - 2));
    // 5 goes behind 1, the last entry shown, and not to the very end, where the hidden 4 stays.
    QCOMPARE(owner()->order(), (QList<int>{2, 3, 1, 5, 4}));

    // A failed save puts the order back and says so.
    blockSaves(true);
    m_answerer->clickButton("OK");
    QVERIFY(select("xE"));
    // Dropping 5 before 3 would give 2,5,3,1,4. As the save fails, the earlier order has to be
    // back in the owner as well as in the list.
    dropOn(0, false);
    QCOMPARE(m_answerer->seenTexts().last(), blockedSaveText());
    QCOMPARE(owner()->order(), (QList<int>{2, 3, 1, 5, 4}));
    QCOMPARE(listed(), (QStringList{"xC", "xA", "xE"}));
    blockSaves(false);
    QCOMPARE(m_answerer->unexpected(), 0);
    box->setCurrentIndex(0);
    verifyAgreement(false);
}

void TestDesignerCommands::upAndDownAtTheEnds_data()
{
    // Four tables follow the same rule for moving a row. The test data name the entry to select,
    // the table, its two buttons and the column whose texts are compared.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::addColumn<int>("column");
    QTest::newRow("initial records") << "Items" << "tbl_ObjInitialRecords" << "btn_ObjRecordUp" << "btn_ObjRecordDown" << 0;
    QTest::newRow("child entries") << "Shop" << "tbl_FormLinkChildren" << "btn_FormLinkChildUp"
                                   << "btn_FormLinkChildDown" << 0;
    QTest::newRow("result fields") << "Sums" << "tbl_FormResultFieldsRes" << "btn_FormResultFieldUp"
                                   << "btn_FormResultFieldDown" << 0;
    QTest::newRow("final calculations") << "Sums" << "tbl_FormResultPostCalcs" << "btn_FormResultPostCalcUp"
                                        << "btn_FormResultPostCalcDown" << 0;
}

void TestDesignerCommands::upAndDownAtTheEnds()
{
    QFETCH(QString, entry);
    QFETCH(QString, table);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QFETCH(int, column);
    const QString items = "<O id=\"3\" t=\"1\" n=\"Items\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"3\">" + field(1, 1, "Item")
                          + field(2, 1, "Note")
                          + "</FF><IR><R><V f=\"1\" v=\"QQ==\" /></R><R><V f=\"1\" v=\"Qg==\" /></R><R><V f=\"1\" "
                            "v=\"Qw==\" /></R></IR></O>";
    // Shop has three child entries, Sums three result fields and three final calculations, and
    // Items above has three records. In the compared column each of the four sets starts as A, B,
    // C, so one test body serves them.
    const QString forms =
        "<FR t=\"1\" id=\"10\" n=\"Shop\" oid=\"3\" btn=\"\" etabs=\"\" tabs=\"\" ><FF></FF><CC><C n=\"A\" c_oid=\"4\" "
        "rel=\"1\" /><C n=\"B\" c_oid=\"5\" rel=\"1\" /><C n=\"C\" c_oid=\"6\" rel=\"1\" /></CC></FR>"
        "<FR t=\"2\" id=\"11\" n=\"Sums\" oid=\"3\" btn=\"\" etabs=\"\" rt=\"1\" nrfid=\"4\" ><FF></FF><RF><C id=\"1\" "
        "n=\"A\" cd=\"1\" cp=\"1\" ></C><C id=\"2\" n=\"B\" cd=\"1\" cp=\"1\" ></C><C id=\"3\" n=\"C\" cd=\"1\" cp=\"1\" "
        "></C></RF><PCC><PC id=\"-1\" n=\"A\" /><PC id=\"-1\" n=\"B\" /><PC id=\"-1\" n=\"C\" /></PCC></FR>";
    // Four, Five and Six are the child objects of Shop's entries, ids 4 to 6, and link to Items,
    // the object Shop is built on, as subordinate children do.
    QVERIFY(open(structure({items, object(4, "Four", {link(1, "Items", 3, true)}), object(5, "Five", {link(1, "Items", 3, true)}),
                            object(6, "Six", {link(1, "Items", 3, true)})},
                           "3,4,5,6,10,11", {forms})));
    QVERIFY(select(entry));
    auto widget = find<QTableWidget>(table);
    const auto column0 = [&] {
        QStringList texts;
        for (int row = 0; row < widget->rowCount(); ++row)
            texts << widget->item(row, column)->text();
        return texts;
    };
    QCOMPARE(column0(), (QStringList{"A", "B", "C"}));
    // Counts the saves, which tells a move that does nothing from one that is stored and happens
    // to show the same texts.
    QSignalSpy saves(owner(), &StructureOwner::StructChanged);

    // Up from the first row and down from the last lead nowhere, so the order stays and nothing is
    // saved.
    widget->selectRow(0);
    find<QToolButton>(up)->click();
    widget->selectRow(2);
    find<QToolButton>(down)->click();
    QCOMPARE(saves.count(), 0);
    QCOMPARE(column0(), (QStringList{"A", "B", "C"}));

    widget->selectRow(0);
    find<QToolButton>(down)->click();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(column0(), (QStringList{"B", "A", "C"}));
    // The selection goes along with the moved row. The next press therefore moves the same part:
    // up brings A back to the first row without selecting it again.
    QVERIFY(widget->item(1, 0)->isSelected());
    QVERIFY(!widget->item(0, 0)->isSelected());
    find<QToolButton>(up)->click();
    QCOMPARE(column0(), (QStringList{"A", "B", "C"}));

    // A move whose save fails leaves the container and the table as they were, and says so.
    blockSaves(true);
    m_answerer->clickButton("OK");
    widget->selectRow(2);
    find<QToolButton>(up)->click();
    QCOMPARE(m_answerer->seenTexts().last(), blockedSaveText());
    // Moving C up would have given A, C, B; after the failed save the table still shows the old
    // order.
    QCOMPARE(column0(), (QStringList{"A", "B", "C"}));
    blockSaves(false);
    // Moving B down reaches the order that was refused just before. The check after reopening
    // shows that this time it is in the file.
    widget->selectRow(1);
    find<QToolButton>(down)->click();
    QCOMPARE(column0(), (QStringList{"A", "C", "B"}));
    QCOMPARE(m_answerer->unexpected(), 0);
    verifyAgreement();
    QVERIFY(select(entry));
    QCOMPARE(column0(), (QStringList{"A", "C", "B"}));
}

// ----- dialogs

void TestDesignerCommands::dialogsGetWhatTheyEdit()
{
    QVERIFY(open(ProjectFixture::workedExample()));
    const QString taken = "~Objects and forms,Clients,Orders,Items,Order book,Sales by client,Client balance";
    // Runs one command, rejects the dialog it opens and gives back the last logged line. Rejecting
    // leaves the example unchanged, so the checks that follow can build on it. value gives an
    // empty text instead of failing when nothing was logged at all.
    const auto opened = [&](const std::function<void()> &open) {
        m_answerer->finishWith(QDialog::Rejected);
        open();
        return m_openings.value(m_openings.size() - 1);
    };
    QCOMPARE(opened([&] { find<QToolButton>("btn_Object")->click(); }), QString("object 1 [%1] new ").arg(taken));
    QVERIFY(select("Orders"));
    find<QListWidget>("listFields")->setCurrentRow(2);
    auto fields = find<QListWidget>("listFields");
    // The double click is emitted by hand, since the signal is what the panel listens to. It opens
    // the editor on the object with the clicked field, row 2 being Date.
    QCOMPARE(opened([&] { emit fields->itemDoubleClicked(fields->currentItem()); }),
             QString("object 1 [%1] Orders Date").arg(taken));
    QCOMPARE(opened([&] { panel()->createResultForm(); }), QString("form 2 [%1] new ").arg(taken));
    QCOMPARE(opened([&] { find<QToolButton>("btn_Templates")->click(); }), QString("templates Orders -"));

    QVERIFY(select("Order book"));
    find<QListWidget>("listFormLink_FieldsList")->setCurrentRow(1);
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormLink_Edit")->click(); }),
             QString("form 1 [%1] Order book Client").arg(taken));
    // The form is built on object 2, and its one child entry is called Items. A new entry gets the
    // id list [3]; when the entry itself is edited below, that list is empty, while its name is
    // still among the names.
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormLinkChildAdd")->click(); }), QString("child 2 [Items] [3] new -"));
    find<QTableWidget>("tbl_FormLinkChildren")->selectRow(0);
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormLinkChildEdit")->click(); }),
             QString("child 2 [Items] [] Items Items"));
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormLink_Templates")->click(); }), QString("templates - Order book"));

    QVERIFY(select("Sales by client"));
    // The names of the fields come first, then the result fields Turnover and Orders, then the
    // final calculation Average. Result fields and final calculations are given the same list.
    const QString operands = "Name,Discount,Born,Call at,Status,Contact data,Tags,Scans,Debtor,Card,Turnover,Orders,Average";
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormResultFieldAdd")->click(); }),
             QString("result field [%1] 2 new").arg(operands));
    find<QTableWidget>("tbl_FormResultFieldsRes")->selectRow(0);
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormResultFieldEdit")->click(); }),
             QString("result field [%1] 2 Turnover").arg(operands));
    // Turnover counts "<=" the date: its sources may have a date condition; Orders counts all.
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormResultCalcAdd")->click(); }), QString("source 1 1 date new -1"));
    find<QTableWidget>("tbl_FormResultFieldsCalc")->selectRow(0);
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormResultCalcEdit")->click(); }),
             QString("source 1 1 date [Date]>=01.01.2015 0"));
    find<QTableWidget>("tbl_FormResultFieldsRes")->selectRow(1);
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormResultCalcAdd")->click(); }), QString("source 1 2 nodate new -1"));
    find<QTableWidget>("tbl_FormResultPostCalcs")->selectRow(0);
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormResultPostCalcEdit")->click(); }),
             QString("post [%1] Average 0").arg(operands));

    QVERIFY(select("Client balance"));
    find<QListWidget>("listFormBal_ObjList")->setCurrentRow(0);
    // The number is the object id of the selected source, 2. Adding one below gives -1, although
    // the same row is still selected.
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormBalanceObjectEdit")->click(); }),
             QString("balance source Client balance 2"));
    QCOMPARE(opened([&] { find<QToolButton>("btn_FormBalanceObjectAdd")->click(); }),
             QString("balance source Client balance -1"));
    QCOMPARE(m_answerer->unexpected(), 0);
}

void TestDesignerCommands::theProgramsObjectEditorMakesAnObject()
{
    QVERIFY(open(ProjectFixture::workedExample()));
    panel()->setDialogMakers(m_programDialogs);
    QVERIFY(find<QToolButton>("btn_Object")->isEnabled());
    m_answerer->answerWith([](QWidget *window) {
        QVERIFY(qobject_cast<modalObjList *>(window));
        window->findChild<QLineEdit *>("editName")->setText("Goods");
        // The click is queued, so this lambda returns first and the answerer is free again before
        // Save does its work.
        QTimer::singleShot(0, window->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QToolButton>("btn_Object")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    QCOMPARE(listed().last(), QString("Goods"));
    // The example uses the ids 1 to 6, so the new object gets 7 and the next one will get 8.
    QCOMPARE(owner()->getObject(7)->name, QString("Goods"));
    QCOMPARE(owner()->nextId(), 8);

    // Edited: the editor opens on the selected object and its field.
    QVERIFY(select("Orders"));
    find<QListWidget>("listFields")->setCurrentRow(3);
    m_answerer->answerWith([](QWidget *window) {
        auto fields = window->findChild<QListWidget *>("listFields");
        QVERIFY(fields);
        // value(0) is null when no row is selected, so a missing selection is reported as an empty
        // text rather than ending in a crash.
        QCOMPARE(fields->selectedItems().value(0) ? fields->selectedItems().first()->text() : QString(), QString("Sum"));
        window->findChild<QLineEdit *>("editName")->setText("Sales");
        QTimer::singleShot(0, window->findChild<QPushButton *>("ctrl_Save"), &QPushButton::click);
    });
    find<QToolButton>("btn_Edit")->click();
    QCOMPARE(m_answerer->unexpected(), 0);
    QVERIFY(listed().contains("Sales"));
    // After the save the panel comes back to the field the editor was opened on, in the object
    // under its new name.
    QCOMPARE(find<QListWidget>("listFields")->currentItem()->text(), QString("Sum"));
    verifyAgreement(false);
    QVERIFY(m_stored->object(7));
    QCOMPARE(m_stored->object(2)->name, QString("Sales"));
}

void TestDesignerCommands::commandsWithoutTheirDialogAreDisabled()
{
    QVERIFY(open(ProjectFixture::workedExample()));
    // A set without makers. The panel has to disable the buttons that would open one of the
    // dialogs, and to leave the others alone, such as adding an initial record or moving a child
    // entry.
    panel()->setDialogMakers(sdiObjects::DialogMakers());
    QVERIFY(select("Orders"));
    for (const char *name : {"btn_Object", "btn_Form", "btn_Edit", "btn_Templates"})
        QVERIFY2(!find<QToolButton>(name)->isEnabled(), name);
    QVERIFY(find<QToolButton>("btn_ObjRecordAdd")->isEnabled());
    QVERIFY(select("Sales by client"));
    for (const char *name : {"btn_FormResult_Edit", "btn_FormResult_Templates", "btn_FormResultFieldAdd",
                             "btn_FormResultFieldEdit", "btn_FormResultCalcAdd", "btn_FormResultPostCalcAdd"})
        QVERIFY2(!find<QToolButton>(name)->isEnabled(), name);
    QVERIFY(select("Order book"));
    QVERIFY(!find<QToolButton>("btn_FormLinkChildAdd")->isEnabled());
    QVERIFY(find<QToolButton>("btn_FormLinkChildUp")->isEnabled());
    // Reached some other way, the commands open nothing either.
    panel()->editOF();
    panel()->addFormLinkChild();
    panel()->recalcObj_Today();
    // No window was shown, although the three commands were called directly and so were not held
    // back by a disabled button.
    QCOMPARE(m_answerer->seenTitles(), QStringList());
}

void TestDesignerCommands::commandsWithoutASelectionDoNothing()
{
    QVERIFY(open(ProjectFixture::workedExample()));
    QSignalSpy saves(owner(), &StructureOwner::StructChanged);
    QSignalSpy records(panel(), &sdiObjects::OpenModal);
    find<QListWidget>("listObjForm")->clearSelection();
    QCOMPARE(panel()->selectedId(), -1);
    // Run twice: once with nothing selected, once with a balance form selected, which has neither
    // records nor children nor result parts. The balance commands stand outside, because in the
    // second run they would find a valid owner. The parts made with new are handed over here just
    // as the dialogs hand them over.
    const auto runParts = [&] {
        panel()->addObjInitialRecord();
        panel()->editObjInitialRecord();
        panel()->deleteObjInitialRecord();
        panel()->moveObjInitialRecordUp();
        panel()->objInitialRecord_ModalResult(-1, {"1||,x"});
        panel()->addFormLinkChild();
        panel()->editFormLinkChild();
        panel()->deleteFormLinkChild();
        panel()->moveFormLinkChildDown();
        panel()->saveFormLinkChild(new omFormLinkChild, false);
        panel()->addFormResultField();
        panel()->saveFormResultField(new omFormResResField, false);
        panel()->deleteFormResultField();
        panel()->addFormResultCalc();
        panel()->deleteFormResultCalc();
        panel()->deleteFormResultPostCalc();
        omFormResPostCalc calc;
        panel()->saveFormResultPostCalc(&calc, -1);
    };
    panel()->deleteOF();
    panel()->editOF();
    panel()->openTemplates();
    runParts();
    panel()->addFormBalanceObj();
    panel()->deleteFormBalanceObj();
    omFormBalObj source;
    panel()->saveFormBalObject(&source, false);
    // The parts of one kind of owner are not taken by an owner of another kind.
    QVERIFY(select("Client balance"));
    runParts();
    // Neither run saved anything, asked for a dialog or showed a window.
    QCOMPARE(saves.count(), 0);
    QCOMPARE(records.count(), 0);
    QCOMPARE(m_openings, QStringList());
    QCOMPARE(m_answerer->seenTitles(), QStringList());
}

// ----- splitters, the password and the first page

void TestDesignerCommands::splitterPositionsLiveInTheProjectIni()
{
    QVERIFY(open(ProjectFixture::workedExample()));
    auto splitter = find<QSplitter>("splitter_ObjFields");
    const QList<int> sizes = splitter->sizes();
    // Takes 40 pixels from one side and gives them to the other, so the sum stays the same. The
    // sizes are read back afterwards, because a splitter may correct what it is given.
    splitter->setSizes({sizes.at(0) + 40, sizes.at(1) - 40});
    const QList<int> moved = splitter->sizes();
    m_designer->closeProject();
    const QString ini = m_designer->fixture().folder() + "/Vexa4_5.ini";
    // Closing the project has written the positions to the ini in its own folder. The folder that
    // holds the projects gets no such file.
    QVERIFY(openIniFile(ini)->contains("Splitters/sdiObjects_splitter_ObjFields"));
    QVERIFY(!QFileInfo::exists(m_designer->fixture().projectsRoot() + "/Vexa4_5.ini"));
    VEXA_REQUIRE_TOOL("python3");
    const ToolResult python = runTool(
        "python3", {"-c", "import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                          "c.read(sys.argv[1]); print(' '.join(sorted(c['Splitters'].keys())))",
                    ini});
    // configparser turns keys into lower case, hence the spelling here. There are five keys
    // although one splitter was moved: closing stores the positions of the others too.
    QCOMPARE(python.out.trimmed(),
             QByteArray("sdiobjects_splitter_formbalfilters sdiobjects_splitter_formlinkfields "
                        "sdiobjects_splitter_formresfields sdiobjects_splitter_main sdiobjects_splitter_objfields"));
    QVERIFY(m_designer->reopen());
    QCOMPARE(splitter->sizes(), moved);

    // A property panel saved closed opens as wide as its list.
    m_designer->closeProject();
    // The saved state starts with two 32-bit numbers, and from byte 8 on come the count of sizes
    // and the sizes themselves. Writing 2, 300 and 0 there gives a state whose second side is
    // closed, while the rest of the bytes stays valid.
    QByteArray closed = openIniFile(ini)->value("Splitters/sdiObjects_splitter_ObjFields").toByteArray();
    QDataStream patch(&closed, QIODevice::ReadWrite);
    patch.device()->seek(8);
    patch << qint32(2) << qint32(300) << qint32(0);
    openIniFile(ini)->setValue("Splitters/sdiObjects_splitter_ObjFields", closed);
    QVERIFY(m_designer->reopen());
    const QList<int> opened = splitter->sizes();
    QCOMPARE(opened.size(), 2);
    // One pixel of difference is allowed, since an odd width cannot be halved evenly.
    QVERIFY2(qAbs(opened.at(0) - opened.at(1)) <= 1, qPrintable(QString("%1 %2").arg(opened.at(0)).arg(opened.at(1))));
}

void TestDesignerCommands::protectedStructureAsksForItsPassword()
{
    QString text = ProjectFixture::workedExample();
    const QString stored = StructurePassword::digest("Open sesame", "0123456789abcdef", 1000);
    // The structure carries a digest instead of the typed password. The replacement fills two
    // empty attributes of the example and so depends on their exact spelling and order; if the
    // text were not found, the project would open without a question and the count of windows
    // below would fail.
    text.replace("pcode=\"\" ppass=\"\"", "pcode=\"7\" ppass=\"" + stored + "\"");
    QVERIFY(m_designer->create(text));
    m_designer->window->LoadProject(m_designer->fixture().projectName());
    QAction *entry = m_designer->window->constructorMenu()->findChild<QAction *>("actionStructure");
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    // Queues one attempt. It has to be called before the menu entry is triggered, because trigger
    // returns after the password window has closed.
    const auto typePassword = [&](const QString &typed) {
        m_answerer->answerWith([typed](QWidget *window) {
            window->findChild<QLineEdit *>("editPass")->setText(typed);
            QTimer::singleShot(0, window->findChild<QPushButton *>("ctrl_Open"), &QPushButton::click);
        });
    };
    // Differs from the right password in the case of one letter and is refused. The message takes
    // the queued OK, and the panel stays hidden.
    typePassword("open sesame");
    m_answerer->clickButton("OK");
    entry->trigger();
    QVERIFY(!panel()->isVisible());
    typePassword("Open sesame");
    entry->trigger();
    QVERIFY(panel()->isVisible());
    // Three windows so far: the first question, the refusal and the second question. The number
    // has to be the same after the last opening, which asks nothing.
    QCOMPARE(m_answerer->seenTitles().size(), 3);
    // Once opened, the structure does not ask again in this run.
    m_designer->window->openPromo();
    entry->trigger();
    QVERIFY(panel()->isVisible());
    QCOMPARE(m_answerer->seenTitles().size(), 3);
    QCOMPARE(m_answerer->unexpected(), 0);
}

void TestDesignerCommands::projectWithoutObjectsOpensInTheConstructor()
{
    QVERIFY(m_designer->create(structure({object(1, "A", {field(1, 1, "N")})}, "1")));
    m_designer->window->LoadProject(m_designer->fixture().projectName());
    // With an object in the structure the project starts on another page, which gives the second
    // half of the test its contrast.
    QVERIFY(!panel()->isVisible());
    m_designer->closeProject();
    // The same project without its object: the Constructor is the page to start on.
    QFile file(m_designer->fixture().folder() + "/" + Container);
    // Written while the project is closed. WriteOnly empties the file first, so the plain
    // structure text takes the place of the whole container, and LoadProject has to read it in
    // that form.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(structure({}, QString()).toUtf8());
    file.close();
    m_designer->window->LoadProject(m_designer->fixture().projectName());
    QVERIFY(panel()->isVisible());
    // The object page is in place even though there is no object to show on it.
    QCOMPARE(find<QTabWidget>("tabWidget_Obj")->tabText(0), QString("Object"));
}

VEXA_TEST_MAIN(TestDesignerCommands)
#include "tst_designerCommands.moc"
