// Loading a stored form with 500 fields into the link-form, the balance-form and the result-form
// editor (SetForm, and for the result form the rest it shows once the dialog runs: the object's
// fields in the tool list, the form's fields in its list, each row with the icon of its kind),
// against filling two bare list widgets with the same texts and icons; vs_bare is the ratio of
// the two times.
#include "DesignerWindow.h"

#include "OM/field/omField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormRes.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/formLinkField/omFormLinkField.h"
#include "OM/formResField/omFormResField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/vexaResources.h"
#include "mainWindow/MainWindow.h"
#include "sqldriver/SQLiteDriver.h"
#include "structure/StructureOwner.h"
#include "view/modalBalanceForm.h"
#include "view/modalLinkForm.h"
#include "view/modalResultForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QListWidget>

namespace {

const int Fields = 500;

DesignerWindow *designer = nullptr;

// The object gets 500 more fields of the four kinds a balance filter takes.
QList<int> addFields(omObject *object)
{
    const int kinds[] = {1, 8, 9, 10};
    QList<int> ids;
    for (int k = 0; k < Fields; ++k) {
        const int id = object->nextFieldId++;
        object->fields << omField::createField(kinds[k % 4], id, QStringLiteral("Field %1").arg(k));
        ids << id;
    }
    return ids;
}

// Two bare lists filled as the editor fills its tool list and its field list, with one icon per
// kind made beforehand: the cost of the rows alone.
qint64 bareFill(const omObject *object, const QList<int> &ids)
{
    QListWidget tool;
    QListWidget fields;
    QHash<int, QIcon> icons;
    for (const omField *field : object->fields)
        icons.insert(field->kind, QIcon(Str::fieldTypeIcon(field->kind)));
    QElapsedTimer timer;
    timer.start();
    for (const omField *field : object->fields)
        tool.addItem(new QListWidgetItem(icons.value(field->kind), field->fullName()));
    for (int id : ids) {
        const omField *field = object->fieldById(id);
        fields.addItem(new QListWidgetItem(icons.value(field->kind), field->fullName()));
    }
    return timer.nsecsElapsed();
}

// The result-form editor fills its lists when the dialog runs; here at once.
void showTheRest(QObject *editor)
{
    if (qobject_cast<modalResultForm *>(editor))
        QMetaObject::invokeMethod(editor, "delayedInit");
}

template <class Editor, class Form>
void measure(benchmark::State &state, const Form &form, const omObject *object, const QList<int> &ids)
{
    qint64 editorTime = 0;
    qint64 bareTime = 0;
    for (auto _ : state) {
        auto editor = new Editor(designer->designer(), designer->window->structure()->takenNames(), true);
        QElapsedTimer timer;
        timer.start();
        editor->SetForm(&form, QString());
        showTheRest(editor);
        const qint64 elapsed = timer.nsecsElapsed();
        state.SetIterationTime(double(elapsed) / 1e9);
        editorTime += elapsed;
        delete editor;
        bareTime += bareFill(object, ids);
    }
    state.counters["vs_bare"] = double(editorTime) / double(qMax<qint64>(1, bareTime));
}

void BM_linkFormSetForm500(benchmark::State &state)
{
    StructureOwner *owner = designer->window->structure();
    omObject *orders = owner->getObject(2);
    const QList<int> ids = addFields(orders);
    omFormLink form(*static_cast<const omFormLink *>(owner->getForm(4)));
    for (int id : ids)
        form.fields << omFormLinkField::createField(orders->fieldById(id)->kind, id);
    measure<modalLinkForm>(state, form, orders, ids + QList<int>{1, 2, 3, 4, 5, 7, 6});
}

void BM_balanceFormSetForm500(benchmark::State &state)
{
    StructureOwner *owner = designer->window->structure();
    omObject *clients = owner->getObject(1);
    const QList<int> ids = addFields(clients);
    omFormBal form(*static_cast<const omFormBal *>(owner->getForm(6)));
    for (int id : ids)
        form.filterFields << omFormBalField::createField(clients->fieldById(id)->kind, id);
    measure<modalBalanceForm>(state, form, clients, ids + QList<int>{1, 5});
}

void BM_resultFormSetForm500(benchmark::State &state)
{
    StructureOwner *owner = designer->window->structure();
    omObject *clients = owner->getObject(1);
    const QList<int> ids = addFields(clients);
    omFormRes form(*static_cast<const omFormRes *>(owner->getForm(5)));
    for (int id : ids)
        form.fields << omFormResField::createField(clients->fieldById(id)->kind, id);
    measure<modalResultForm>(state, form, clients, ids + QList<int>{1, 5, 2, 3});
}

} // namespace

BENCHMARK(BM_linkFormSetForm500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_balanceFormSetForm500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_resultFormSetForm500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The worked example of the tests, and a private folder of projects.
    qputenv("VEXA_TEST_SOURCE_DIR", VEXA_TESTS_DIR);
    QApplication app(argc, argv);
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    SQLiteDriver::registerDriver();
    designer = new DesignerWindow;
    if (!designer->open(ProjectFixture::workedExample()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete designer;
    return 0;
}
