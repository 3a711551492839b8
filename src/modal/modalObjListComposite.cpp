// The object editor: applying a changed composite formula to the records already stored, under
// the editor's own progress overlay.
#include "modalObjList.h"

#include "classes/Translator.h"
#include "control/panelProgress.h"
#include "data/dbHelper.h"
#include "host/ProjectOpening.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "structure/CompositeApplier.h"
#include "structure/StructureOwner.h"
#include "widgets/messageBoxes.h"
#include "ui_modalObjList.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The time one step of the application may take before the overlay is painted again.
const int StepBudgetMs = 40;

} // namespace

// The object is saved first, so the structure already holds the new formula when the records are
// rewritten. That save stands even if there are no records, the user declines or prepare() fails.
void modalObjList::applyCompositeFormula(int fieldId)
{
    // A new object has no stored records; a running application is not started twice.
    if (!m_edit || isApplying() || !checkAndSaveObject())
        return;
    QSqlDatabase *base = m_host.opening->getDB(true);
    if (!base)
        return;
    // An object's records lie in the table named "t" plus its id, so "t12" for id 12.
    const int records = DB::RowCount(base, QLatin1Char('t') + QString::number(m_object.id));
    if (records == 0)
        return;
    const QString question = trc(QStringLiteral("%1 records will be updated.")).arg(records) + QLatin1Char(' ')
                             + trc(QStringLiteral("Continue?"));
    if (m_host.messages->askYesNo(trc(QStringLiteral("Apply formula")), question, true) != QMessageBox::Yes)
        return;

    StructureOwner *structure = m_structure;
    auto applier = std::make_unique<CompositeApplier>([structure](int id) { return structure->getObject(id); });
    if (!applier->prepare(base, m_object, fieldId))
        return;
    // From here isApplying() is true, which holds back saving, cancelling and closing; it must be
    // so before the overlay appears and the first step runs.
    m_applier = std::move(applier);
    showProgress(false);
    m_progressText = trc(QStringLiteral("Processing record %1 of %2"));
    m_progressTimer.start();
    // The timer first fires after a second; this call fills in the text at once.
    progressTimeout();
    m_applier->start();
    m_stepTimer.start();
}

void modalObjList::compositeStep()
{
    if (m_applier->step(StepBudgetMs))
        m_stepTimer.start();
    else
        finishApplication();
}

void modalObjList::finishApplication()
{
    m_stepTimer.stop();
    m_progressTimer.stop();
    // Outcome and messages are read before reset() destroys the applier. The reset also ends
    // isApplying(), so the editor can be closed again by the time a box is shown.
    const bool succeeded = m_applier->succeeded();
    const QString messages = m_applier->messages();
    m_applier.reset();
    hideProgress();
    if (succeeded)
        return;
    if (!messages.isEmpty())
        messageBox(UserMessages::programTitle(), messages, 0, this);
    m_host.messages->showMessage(trc(QStringLiteral("Database update failed.")), 0, this);
}

bool modalObjList::blocksInput(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu: break;
    default: return false;
    }
    // The filter sits on the application and also sees objects that are no widgets, and widgets of
    // other windows. isAncestorOf() counts only widgets of the same window, so a message box above
    // the editor still takes input, as does the overlay itself.
    auto widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == this || isAncestorOf(widget)) && widget != m_progress
           && !m_progress->isAncestorOf(widget);
}

void modalObjList::progressTimeout()
{
    if (m_applier)
        setProgressText(
            m_progressText.arg(QString::number(m_applier->recordNumber()), QString::number(m_applier->recordTotal())));
}

void modalObjList::showProgress(bool showCancel)
{
    // Nothing under the overlay takes input while the records are rewritten.
    qApp->installEventFilter(this);
    m_progress->coverParent(showCancel);
    UserMessages::processUiEvents();
}

void modalObjList::setProgressText(const QString &text)
{
    m_progress->SetLabelText(text);
    UserMessages::processUiEvents();
}

void modalObjList::hideProgress()
{
    // Pairs with showProgress(): a filter left on the application would go on seeing its events.
    // The filters on the field list stay.
    qApp->removeEventFilter(this);
    m_progress->uncoverParent();
}
