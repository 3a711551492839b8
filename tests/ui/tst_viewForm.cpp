/*
 * Exercises the view base class: the values a new view starts with, the diagnostic line printed by
 * operations without an override, and the way calls reach an override. For the last part a
 * recordingView turns calls into lines of text, while an answerSource emits signals that are
 * connected to the view's slots by signature text. The recorded lines are then compared in order.
 */
#include "testMain.h"

#include "view/viewForm.h"

// The base of the form views: what every view shares, the virtual operations a view that does
// not override them answers with a diagnostic line, and the dispatch to a view that does.
class TestViewForm : public QObject
{
    Q_OBJECT
private slots:
    void sharedMembers();
    void baseOperations_data();
    void baseOperations();
    void overridesAreReachedBySignalAndCall();
};

namespace {

// A view that overrides what the link-form view overrides and records the calls.
class recordingView : public viewForm
{
public:
    explicit recordingView(QWidget *parent)
        : viewForm(parent, 1)
    {
    }
    void AfterAddEdit(bool isNewOrCopy, int objectId, int recordId, int subRecordId) override
    {
        calls << QStringLiteral("AfterAddEdit %1 %2 %3 %4").arg(isNewOrCopy).arg(objectId).arg(recordId).arg(subRecordId);
    }
    void HandleAnswer(int code, QByteArray payload) override
    {
        calls << QStringLiteral("HandleAnswer %1 %2").arg(code).arg(QString::fromUtf8(payload));
    }
    QStringList calls;
};

// Emits what a record dialog and the hub emit towards a view.
class answerSource : public QObject
{
    Q_OBJECT
signals:
    void UpdateCaller(bool isNewOrCopy, int objectId, int recordId);
    void UpdateCallerSub(bool isNewOrCopy, int objectId, int recordId, int subRecordId);
    void Answer(int code, QByteArray payload);
};

} // namespace

void TestViewForm::sharedMembers()
{
    viewForm result(nullptr, 2);
    QCOMPARE(result.viewKind, 2);
    QCOMPARE(result.formId, -1);
    QCOMPARE(result.objectId, -1);
    QVERIFY(!result.parentWidget());
    // Read through the property system, where an unknown name would give 0 from toInt(), so -1
    // also shows that the property exists.
    QCOMPARE(result.property("selectedRecordId").toInt(), -1);
}

void TestViewForm::baseOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("AfterAddEdit") << "AfterAddEdit";
    // AfterAddEdit3 is a name used by this test alone; it picks the three-argument call, which
    // must print the same line.
    QTest::newRow("AfterAddEdit, three arguments") << "AfterAddEdit3";
    QTest::newRow("LoadData") << "LoadData";
    QTest::newRow("Clear") << "Clear";
    QTest::newRow("HandleAnswer") << "HandleAnswer";
}

void TestViewForm::baseOperations()
{
    QFETCH(QString, operation);
    viewForm view(nullptr, 2);
    view.formId = 7;
    view.objectId = 3;
    const QString name = operation == "AfterAddEdit3" ? QString("AfterAddEdit") : operation;
    // QTest fails the test if the announced message does not come, so this is the main check of
    // the row and has to stand before the call. The $ allows nothing to follow the operation's
    // name.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("view/viewForm.*WARNING! virtual viewForm::" + name + "$"));
    if (operation == "AfterAddEdit")
        view.AfterAddEdit(true, 3, 42, -1);
    else if (operation == "AfterAddEdit3")
        QVERIFY(QMetaObject::invokeMethod(&view, "AfterAddEdit", Q_ARG(bool, false), Q_ARG(int, 3), Q_ARG(int, 42)));
    else if (operation == "LoadData")
        view.LoadData(42);
    else if (operation == "Clear")
        view.Clear();
    else
        view.HandleAnswer(4, "L||;0||;0||;1||;");
    QCOMPARE(view.viewKind, 2);
    QCOMPARE(view.formId, 7);
    QCOMPARE(view.objectId, 3);
}

void TestViewForm::overridesAreReachedBySignalAndCall()
{
    recordingView view(nullptr);
    answerSource from;
    // The main window connects by signature, as it does for every view.
    QVERIFY(QObject::connect(&from, SIGNAL(UpdateCaller(bool, int, int)), &view, SLOT(AfterAddEdit(bool, int, int))));
    QVERIFY(QObject::connect(&from, SIGNAL(UpdateCallerSub(bool, int, int, int)), &view,
                             SLOT(AfterAddEdit(bool, int, int, int))));
    QVERIFY(QObject::connect(&from, SIGNAL(Answer(int, QByteArray)), &view, SLOT(HandleAnswer(int, QByteArray))));
    // Sender and view live in one thread, so an emit runs the slot before it returns and the order
    // of the recorded calls is fixed.
    emit from.UpdateCaller(true, 3, 42);
    emit from.UpdateCallerSub(false, 12, -1, 71);
    emit from.Answer(26, QByteArray());
    QVERIFY(QMetaObject::invokeMethod(&view, "HandleAnswer", Q_ARG(int, 11), Q_ARG(QByteArray, QByteArray("x"))));
    static_cast<viewForm &>(view).AfterAddEdit(false, 3, 5, -1);
    // The first entry ends in -1 although its signal has three arguments: the shorter slot
    // supplies -1 as the sub-record.
    QCOMPARE(view.calls, (QStringList{"AfterAddEdit 1 3 42 -1", "AfterAddEdit 0 12 -1 71", "HandleAnswer 26 ",
                                      "HandleAnswer 11 x", "AfterAddEdit 0 3 5 -1"}));
}

VEXA_TEST_MAIN(TestViewForm)
#include "tst_viewForm.moc"
