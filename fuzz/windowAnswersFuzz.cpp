// libFuzzer target of the answers that windows read, on the example project of the request
// protocol opened in a main window (offscreen): the first byte of each input chooses the reader,
// the rest is the answer. 0: the filter values of the Clients filter pane
// (areaFilter::setFilterValues), 1: its tags (setTagValues), 2: the chat's history (code 36),
// 3: its users (37), 4: one new chat message (38). Besides crashes, sanitizer reports and hangs it
// stops when a filter row takes a record the answer does not give it, when a condition of the pane
// breaks its form, when the chat shows markup of the server's (a picture, a table, a list, a link
// that is not one the chat makes of a web address) or a user the answer does not name.

#include "fuzzStart.h"
#include "ExampleProject.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "aFilter/areaFilter.h"
#include "classes/Enums.h"
#include "control/ctrlObjSet.h"
#include "data/requestText.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalChat.h"

#include <QApplication>
#include <QListWidget>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

struct World
{
    ExampleProject *project = nullptr;
    areaFilter *filter = nullptr;
    modalChat *chat = nullptr;
    QList<int> objectRows; // the fields of Clients with an object-link row
};

World world;

const QString User = QStringLiteral("anna");

void readFilterValues(const QString &answer)
{
    QHash<int, int> before;
    for (int id : qAsConst(world.objectRows))
        before.insert(id, qobject_cast<ctrlObjSet *>(world.filter->control(id))->recordId);
    QHash<int, int> expected = before;
    for (const QString &item : Req::splitDrop(answer, Req::Part)) {
        const QStringList pair = Req::splitDrop(item, Req::Item);
        int field = 0;
        int record = 0;
        if (pair.size() == 2 && Req::readInt(pair.at(0), &field) && expected.contains(field)
            && Req::readInt(pair.at(1), &record))
            expected.insert(field, record);
    }
    world.filter->setFilterValues(answer);
    for (int id : qAsConst(world.objectRows)) {
        if (qobject_cast<ctrlObjSet *>(world.filter->control(id))->recordId != expected.value(id))
            fuzzFinding("a filter row takes a record the answer does not give it");
    }
    for (auto it = world.filter->filters.constBegin(); it != world.filter->filters.constEnd(); ++it) {
        const QStringList parts = it.value().split(Req::Element);
        int field = 0;
        if (parts.size() < 2 || !Req::readInt(parts.at(0), &field))
            fuzzFinding("a condition of the filter pane breaks its form:", it.value());
    }
}

// The chat's history holds nothing but paragraphs of text and links to web addresses.
void checkHistory()
{
    const QTextDocument *document = world.chat->history()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            fuzzFinding("the chat shows a list of the server's");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                fuzzFinding("the chat shows a picture of the server's");
            // A word that begins with "www" and one more character links to itself when it holds
            // "http://", as the chat is specified; any other link is to "http://".
            const QString href = format.anchorHref();
            if (format.isAnchor() && !href.startsWith(QLatin1String("http://")) && !href.startsWith(QLatin1String("www")))
                fuzzFinding("the chat links to what is no web address:", href);
        }
    }
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (qobject_cast<QTextTable *>(frame))
            fuzzFinding("the chat shows a table of the server's");
    }
}

void checkUsers(const QString &answer)
{
    QSet<QString> named{User};
    for (const QString &entry : answer.split(Req::Part, Qt::SkipEmptyParts)) {
        const QStringList pair = entry.split(Req::Item, Qt::SkipEmptyParts);
        if (pair.size() == 2)
            named.insert(pair.at(1));
    }
    const QListWidget *users = world.chat->users();
    for (int row = 0; row < users->count(); ++row) {
        if (!named.contains(users->item(row)->text()))
            fuzzFinding("the chat shows a user the answer does not name:", users->item(row)->text());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VEXA_TEST_SOURCE_DIR", VEXA_TEST_SOURCE);
    static QApplication *app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    startFuzzTarget(argc, argv);
    world.project = new ExampleProject;
    QString problem;
    if (!world.project->open(&problem))
        fuzzFinding("the example project does not open:", problem);
    MainWindow *window = world.project->window;
    omObject *clients = window->getObject(3);
    if (!clients)
        fuzzFinding("the example project has no Clients");
    for (omField *field : clients->fields)
        field->inFilter = true;
    world.filter = new areaFilter(window, clients, filterParams());
    for (omField *field : clients->fields) {
        if (qobject_cast<ctrlObjSet *>(world.filter->control(field->id)))
            world.objectRows << field->id;
    }
    if (world.objectRows.isEmpty())
        fuzzFinding("the filter pane of Clients has no object-link row");
    world.chat = window->chatWindow();
    world.chat->open(QStringLiteral("Demo"), User);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString answer = QString::fromUtf8(bytes);
    switch (data[0] % 5) {
    case 0:
        readFilterValues(answer);
        break;
    case 1:
        world.filter->setTagValues(answer);
        break;
    case 2:
        world.chat->HandleAnswer(Enums::RC_ChatMessages, bytes);
        checkHistory();
        break;
    case 3:
        world.chat->HandleAnswer(Enums::RC_ChatUsers, bytes);
        checkUsers(answer);
        break;
    default:
        // One message at a time: a history that grew over the run would slow every later one.
        world.chat->history()->clear();
        world.chat->HandleAnswer(Enums::RC_ChatNewMessage, bytes);
        checkHistory();
        break;
    }
    // The chat lets its history be drawn again on a timer.
    QCoreApplication::processEvents();
    return 0;
}
