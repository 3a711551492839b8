/*
 * Tests the progress overlay in two settings: a panelProgress on a plain widget, for its fades,
 * cancel button and edge bands, and a MainWindow, for size, text and input blocking. Fades run on
 * one QPropertyAnimation that plays forward to show and backward to hide. Several tests set its
 * time by hand to avoid depending on the timer, and wait in real time where the overlay has to
 * disappear. The base folder and language entry are set up in initTestCase, before any window
 * exists.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "control/panelProgress.h"
#include "mainWindow/MainWindow.h"
#include "widgets/eventEater.h"

#include <QFrame>
#include <QImageReader>
#include <QMovie>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The overlay is expected to own its animation as a child object. The result is null if there is
// none, and the callers do not check it.
QPropertyAnimation *animationOf(panelProgress *overlay)
{
    return overlay->findChild<QPropertyAnimation *>();
}

// Records the events that reach a widget after the eater had its say.
class EventRecorder : public QObject
{
public:
    QList<QEvent::Type> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick
            || event->type() == QEvent::MouseMove)
            seen.append(event->type());
        // Returning false lets the event go on to the widget, so recording does not change the
        // behaviour under test.
        return false;
    }
};

} // namespace

class TestProgressOverlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void animationPictureIsBuiltIn();
    void fadeOutRightAfterFadeInReversesAndHides();
    void fadeInDuringFadeOutKeepsTheLayer();
    void cancelIsPressedOncePerShowing();
    void edgeBandsTakeTheAlpha();
    void overlayFollowsTheWindowAndLeavesItsLimits();
    void twoShowsAndOneHideLeaveItFadingOut();
    void textIsClearedByTheNextShow();
    void eaterSwallowsInputOnlyWhileShown();

private:
    QTemporaryDir m_base;
};

void TestProgressOverlay::initTestCase()
{
    QVERIFY(m_base.isValid());
    // Set before the ini path is asked for and before the first MainWindow, so the tests work in a
    // temporary folder.
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), QStringLiteral("Lg"), QStringLiteral("en"));
}

void TestProgressOverlay::animationPictureIsBuiltIn()
{
    QMovie movie(QStringLiteral(":/img/img/progress.gif"));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), 12);
    QImageReader reader(QStringLiteral(":/img/img/progress.gif"));
    QList<QImage> frames;
    // Each read moves on to the next frame, and canRead turns false after the last one. Comparing
    // the first two frames shows that the picture really changes.
    while (reader.canRead())
        frames.append(reader.read());
    QCOMPARE(frames.size(), 12);
    QCOMPARE(frames.at(5).size(), QSize(32, 32));
    QVERIFY(frames.at(0) != frames.at(1));
}

void TestProgressOverlay::fadeOutRightAfterFadeInReversesAndHides()
{
    QWidget owner;
    auto overlay = new panelProgress(&owner);
    owner.show();
    overlay->show();
    overlay->showAnimated();
    QPropertyAnimation *animation = animationOf(overlay);
    QVERIFY(overlay->isAnimating());
    QCOMPARE(animation->direction(), QAbstractAnimation::Forward);
    QCOMPARE(animation->duration(), 1500);
    // Stand the fade-in part way, as a timer tick would, so the check does not depend on the load.
    animation->setCurrentTime(600);
    const int reachedTime = animation->currentTime();
    overlay->hideAnimated();
    QCOMPARE(animation->direction(), QAbstractAnimation::Backward);
    QCOMPARE(animation->duration(), 1000);
    QVERIFY(overlay->isAnimating());
    // With the fade-in stopped at 600, the fade-out has to go on from about there, within 50 ms.
    // One started afresh would run backward from its full 1000 and fail this check.
    QVERIFY2(animation->currentTime() <= reachedTime + 50 && animation->currentTime() > 0,
             "the fade-out resumes where the fade-in stood");
    QVERIFY(overlay->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 3000);
    QVERIFY(!overlay->isAnimating());
}

void TestProgressOverlay::fadeInDuringFadeOutKeepsTheLayer()
{
    QWidget owner;
    auto overlay = new panelProgress(&owner);
    owner.show();
    overlay->show();
    overlay->showAnimated();
    QPropertyAnimation *animation = animationOf(overlay);
    // Jumping to the end finishes a forward run at once, so the animation stops without waiting
    // 1500 ms.
    animation->setCurrentTime(animation->duration());
    QVERIFY(!overlay->isAnimating());
    overlay->hideAnimated();
    animation->setCurrentTime(animation->duration() / 2);
    // Turns the fade round half way. The layer must still be visible at the end, because hiding
    // belongs to the end of a fade-out and not to that of a fade-in.
    overlay->showAnimated();
    QCOMPARE(animation->direction(), QAbstractAnimation::Forward);
    animation->setCurrentTime(animation->duration());
    QVERIFY(!overlay->isAnimating());
    QVERIFY(overlay->isVisible());
}

// A press emits Cancel once and takes the button away, so the same request cannot be sent twice.
// It has to be offered again with ShowCancel(true) before a second press can count.
void TestProgressOverlay::cancelIsPressedOncePerShowing()
{
    QWidget owner;
    auto overlay = new panelProgress(&owner);
    owner.show();
    overlay->show();
    QVERIFY(!overlay->isCancelShown());
    overlay->ShowCancel(true);
    QVERIFY(overlay->isCancelShown());
    QSignalSpy cancel(overlay, &panelProgress::Cancel);
    auto button = overlay->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    QVERIFY(!overlay->isCancelShown());
    QVERIFY(!button->isVisible());
    overlay->ShowCancel(true);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(cancel.count(), 2);
}

// The alpha is written into the gradient at the outer edge of each band: at stop 0 for the top and
// at stop 1 for the bottom. The checks compare style sheet text, so spacing and number format
// matter too.
void TestProgressOverlay::edgeBandsTakeTheAlpha()
{
    panelProgress overlay;
    overlay.setBackgroundAlpha(1);
    const auto top = overlay.findChild<QFrame *>(QStringLiteral("top"));
    const auto bottom = overlay.findChild<QFrame *>(QStringLiteral("bottom"));
    QVERIFY(top->styleSheet().contains("stop:0 rgba(254, 254, 254, 1), stop:0.8"));
    QVERIFY(bottom->styleSheet().contains("stop:1 rgba(254, 254, 254, 1));"));
    overlay.setBackgroundAlpha(0);
    QVERIFY(top->styleSheet().contains("stop:0 rgba(254, 254, 254, 0), stop:0.8"));
}

void TestProgressOverlay::overlayFollowsTheWindowAndLeavesItsLimits()
{
    MainWindow window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Taken before the overlay appears, to prove that covering the window does not fix its size.
    // The limits are compared again after hiding.
    const QSize minimum = window.minimumSize();
    const QSize maximum = window.maximumSize();
    window.showProgress(false, true);
    QVERIFY(window.isProgressShown());
    QVERIFY(window.progressOverlay()->isCancelShown());
    QCOMPARE(window.progressOverlay()->geometry(), QRect(QPoint(0, 0), window.size()));
    QCOMPARE(window.minimumSize(), minimum);
    QCOMPARE(window.maximumSize(), maximum);
    window.resize(900, 700);
    QCOMPARE(window.size(), QSize(900, 700));
    QCOMPARE(window.progressOverlay()->geometry(), QRect(0, 0, 900, 700));
    window.hideProgress();
    QCOMPARE(window.minimumSize(), minimum);
    QCOMPARE(window.maximumSize(), maximum);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isProgressShown(), 3000);
    // Once uncovered, the window's size is no longer followed.
    window.resize(700, 500);
    // The overlay keeps the 900 x 700 it had when it was hidden, although the window is now 700 x
    // 500.
    QCOMPARE(window.progressOverlay()->size(), QSize(900, 700));
}

// Shows are not counted: a single hide starts the fade-out however many shows came before. The
// overlay still counts as shown until the fade has ended.
void TestProgressOverlay::twoShowsAndOneHideLeaveItFadingOut()
{
    MainWindow window;
    window.show();
    window.showProgress(false, false);
    window.showProgress(false, false);
    window.hideProgress();
    QVERIFY(window.isProgressShown());
    QCOMPARE(animationOf(window.progressOverlay())->direction(), QAbstractAnimation::Backward);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isProgressShown(), 3000);
    // Hiding a hidden overlay does nothing.
    window.hideProgress();
    QVERIFY(!window.isProgressShown());
}

// Showing clears the label, so a text set beforehand is lost and callers have to set it after
// showProgress. Hiding leaves the text alone, so it stays readable during the fade-out.
void TestProgressOverlay::textIsClearedByTheNextShow()
{
    MainWindow window;
    window.show();
    window.setProgressText(QStringLiteral("Loading project Demo..."));
    QCOMPARE(window.progressOverlay()->labelText(), QStringLiteral("Loading project Demo..."));
    window.showProgress(false, false);
    QCOMPARE(window.progressOverlay()->labelText(), QString());
    window.setProgressText(QStringLiteral("Working"));
    QCOMPARE(window.progressOverlay()->labelText(), QStringLiteral("Working"));
    window.hideProgress();
    QCOMPARE(window.progressOverlay()->labelText(), QStringLiteral("Working"));
}

void TestProgressOverlay::eaterSwallowsInputOnlyWhileShown()
{
    MainWindow window;
    auto table = new QTableWidget(3, 2, &window);
    window.setCentralWidget(table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EventRecorder recorder;
    // Qt calls the filter installed last first. The recorder therefore goes in before the blocker,
    // and an event the blocker swallows does not reach it. Both the table and its viewport are
    // covered, as keys are sent to the former and mouse events to the latter.
    table->viewport()->installEventFilter(&recorder);
    table->installEventFilter(&recorder);
    table->viewport()->installEventFilter(window.inputBlocker());
    table->installEventFilter(window.inputBlocker());
    table->setCurrentCell(0, 0);
    // The position is in viewport coordinates, which is why the mouse events below are sent to the
    // viewport.
    const QPoint secondRow = table->visualRect(table->model()->index(1, 0)).center();

    window.showProgress(false, false);
    {
        MessageCatcher catcher;
        QTest::keyClick(table, Qt::Key_Down);
        QVERIFY(catcher.contains(QStringLiteral("Ate key press %1").arg(int(Qt::Key_Down))));
    }
    QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, secondRow);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, secondRow);
    // Neither the key nor the mouse moved the selection from the row set before the overlay came
    // up.
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(!recorder.seen.contains(QEvent::KeyPress));
    QVERIFY(!recorder.seen.contains(QEvent::MouseButtonPress));
    QVERIFY(!recorder.seen.contains(QEvent::MouseButtonDblClick));
    // A button released under the overlay still reaches the table.
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, secondRow);
    QVERIFY(recorder.seen.contains(QEvent::MouseButtonRelease));

    window.hideProgress();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isProgressShown(), 3000);
    // Drops what was recorded under the overlay, so the last checks see just the events sent after
    // it has gone.
    recorder.seen.clear();
    {
        MessageCatcher catcher;
        QTest::keyClick(table, Qt::Key_Down);
        QVERIFY(catcher.messages().filter("Ate key press").isEmpty());
    }
    // The key now moves the selection from row 0 to row 1, and the click below takes it to row 2.
    QCOMPARE(table->currentRow(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(2, 0)).center());
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(recorder.seen.contains(QEvent::KeyPress));
    QVERIFY(recorder.seen.contains(QEvent::MouseButtonPress));
}

VEXA_TEST_MAIN(TestProgressOverlay)
#include "tst_progressOverlay.moc"
