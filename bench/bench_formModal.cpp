// One editor change in the record dialog of a 60-field object with 20 project constants, on which
// 8 calculations and 7 composite texts depend: the time until every dependant has settled,
// against evaluating the same 15 formulas, their operands put in, with usefulFunctions::calculate.
// vs_calculate is the ratio of the two times; formulas and the link tree are prepared once, when
// the dialog is built, not per change.
#include "ProjectFixture.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omNumberField.h"
#include "OM/omObject.h"
#include "classes/Settings.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "classes/vexaResources.h"
#include "form/formModal.h"
#include "mainWindow/MainWindow.h"
#include "sqldriver/SQLiteDriver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// These four field counts add up to the 60 fields of the object: 40 + 8 + 7 + 5. The formulas pick
// operands by offset from their number, so lowering a count here can leave a formula naming a
// field or constant that does not exist.
const int Numbers = 40;
const int Calculations = 8;
const int Composites = 7;
const int Texts = 5;
const int Constants = 20;

// Only a seed for the project: World looks up object 1 and swaps its single field for the
// generated ones.
const QString Structure = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"2\" seq=\"1\">"
    "<O id=\"1\" t=\"1\" n=\"Bench\" sf=\"-1\" sf2=\"-1\" ><FF nid=\"2\">"
    "<F id=\"1\" t=\"1\" d=\"1\" tab=\"1\" n=\"Name\" sub=\"1\"/></FF></O></OO>\n<VF></VF></DB>");

// For k = 1 this gives [N1]*[N3]+[N11]/2-[N21]; k = 8 reaches N28, still within the 40 numbers. N1
// is in each formula, so one edit touches them all.
QString calcFormula(int k)
{
    return QStringLiteral("[N1]*[N%1]+[N%2]/2-[N%3]").arg(k + 2).arg(k + 10).arg(k + 20);
}

// N1 must stay first, because BM_EditorChange checks that the last text begins with the new value.
// For k = 7 the result is [N1]+[N9]*[K8]-[N37].
QString compositeFormula(int k)
{
    return QStringLiteral("[N1]+[N%1]*[K%2]-[N%3]").arg(k + 2).arg(k + 1).arg(k + 30);
}

// A project whose object carries the 60 fields, opened in a main window.
class World
{
public:
    World()
    {
        // Set before the first MainWindow call, so that whatever reads the variable from here on
        // finds the temporary folder.
        qputenv("VEXA_BASE_DIR", base.path().toUtf8());
        Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
        fixture.createProject(Structure);
        window = new MainWindow;
        window->projectsRoot = fixture.projectsRoot();
        window->LoadProject(fixture.projectName());
        omObject *object = window->getObject(1);
        // The list holds plain pointers, so the fields are deleted first and the dangling entries
        // cleared before ids restart at 1.
        qDeleteAll(object->fields);
        object->fields.clear();
        int id = 1;
        for (int k = 1; k <= Numbers; ++k) {
            // The cast is unchecked: the kind passed to createField has to match the class, here 2
            // for a number, below 24 for a calculation and 9 for a composite.
            auto number = static_cast<omNumberField *>(omField::createField(2, id++, QStringLiteral("N%1").arg(k)));
            number->decimals = 2;
            object->fields.append(number);
        }
        for (int k = 1; k <= Calculations; ++k) {
            auto calc = static_cast<omCalcField *>(omField::createField(24, id++, QStringLiteral("C%1").arg(k)));
            calc->formula = calcFormula(k);
            calc->decimals = 2;
            object->fields.append(calc);
            formulas << calc->formula;
        }
        for (int k = 1; k <= Composites; ++k) {
            auto composite =
                static_cast<omCompositeField *>(omField::createField(9, id++, QStringLiteral("S%1").arg(k)));
            composite->formula = compositeFormula(k);
            object->fields.append(composite);
            formulas << composite->formula;
        }
        for (int k = 1; k <= Texts; ++k)
            object->fields.append(omField::createField(1, id++, QStringLiteral("T%1").arg(k)));
        for (int k = 1; k <= Constants; ++k)
            window->getConstants()->insert(QStringLiteral("K%1").arg(k), QString::number(k));
        // Built only after the fields and constants are in place, since formulas and links are
        // prepared once at this point.
        dialog = new formModal(window, -1, 1, {1}, 1, false, false);
        dialog->initForm(-1, false, true, true);
        // Two decimals, as in the number fields. The brackets belong to the key, so replacing [N1]
        // cannot touch [N10].
        for (int k = 1; k <= Numbers; ++k)
            operands.insert(QStringLiteral("[N%1]").arg(k), QStringLiteral("%1.00").arg(k));
        for (int k = 1; k <= Constants; ++k)
            operands.insert(QStringLiteral("[K%1]").arg(k), QString::number(k));
    }
    // The dialog goes before the window it was built on. The members follow after this body, so
    // the temporary folder outlasts both.
    ~World()
    {
        delete dialog;
        window->closeProject();
        delete window;
    }

    QTemporaryDir base;
    ProjectFixture fixture;
    MainWindow *window = nullptr;
    formModal *dialog = nullptr;
    QStringList formulas;
    QHash<QString, QString> operands;
};

World *world = nullptr;

// The dialog: a new value in N1 and every dependant recomputed before setValue returns.
void BM_EditorChange(benchmark::State &state)
{
    auto spin = world->dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dspin_0"));
    // Widget names use the zero-based field position: 40 + 8 + 7 - 1 = 54 is the last composite,
    // just as dspin_0 is N1.
    auto last = world->dialog->findChild<QLineEdit *>(QStringLiteral("composite_%1").arg(Numbers + Calculations + Composites - 1));
    double value = 1;
    for (auto _ : state) {
        // Counting up gives a new number on each pass, as a spin box signals only a real change.
        spin->setValue(++value);
        benchmark::DoNotOptimize(last->text());
    }
    if (!last->text().startsWith(QString::number(value)))
        state.SkipWithError("the last composite did not follow the change");
}

// The reference: the same 15 formulas, operands put in, each evaluated once.
void BM_CalculateReference(benchmark::State &state)
{
    double value = 1;
    for (auto _ : state) {
        world->operands.insert(QStringLiteral("[N1]"), QString::number(++value, 'f', 2));
        // The loop variable is a copy, because replace edits in place and the stored formula must
        // keep its placeholders for the next pass.
        for (QString formula : qAsConst(world->formulas)) {
            for (auto it = world->operands.cbegin(); it != world->operands.cend(); ++it)
                formula.replace(it.key(), it.value());
            bool error = false;
            QStringList errors;
            benchmark::DoNotOptimize(usefulFunctions::instance->calculate(formula, &error, &errors, QString()));
        }
    }
}

BENCHMARK(BM_EditorChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateReference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin in the QApplication constructor, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    SQLiteDriver::registerDriver();
    usefulFunctions useful;
    // Declared last and so destroyed first, while the application object its widgets need still
    // exists.
    World built;
    world = &built;
    // The ratio of the two, measured once more the same way.
    QElapsedTimer timer;
    auto spin = built.dialog->findChild<QDoubleSpinBox *>(QStringLiteral("dspin_0"));
    const int rounds = 2000;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        spin->setValue(i);
    const qint64 dialogNs = timer.nsecsElapsed();
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        for (QString formula : qAsConst(built.formulas)) {
            for (auto it = built.operands.cbegin(); it != built.operands.cend(); ++it)
                formula.replace(it.key(), it.value());
            bool error = false;
            QStringList errors;
            useful.calculate(formula, &error, &errors, QString());
        }
    }
    const qint64 referenceNs = timer.nsecsElapsed();
    // Both loops run the same 2000 rounds, so the totals divide directly: 6 ms against 3 ms gives
    // "2.00". It is added before the run because the context is reported at its start.
    benchmark::AddCustomContext("vs_calculate", QString::number(double(dialogNs) / double(referenceNs), 'f', 2).toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
