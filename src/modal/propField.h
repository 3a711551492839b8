#pragma once

#include "host/WindowHost.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QWidget>

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class StructureOwner;
class Ui_propField;
class ctrlColor;
class omField;
class omObject;

// The field-properties pane of the object editor: one page per field kind, showing the field
// selected in the editor's list. Every control writes its change straight into that field, which
// belongs to the editor's working copy of the object, so nothing reaches the structure before
// the editor saves. Texts typed into a box are stored as typed, trimmed or simplified, fixed per
// box; the pane keeps full names (prefix + name) unique among the object's fields and tells the
// editor of every change of one.
//
// While the pane fills a page or one of its choice boxes it raises its filling flag: the slots
// that the controls' programmatic changes set off then store nothing.
class propField : public QWidget
{
    Q_OBJECT
public:
    // window gives the loaded structure (its objects and forms, as last saved) and the interface
    // font; workObject is the editor's working copy.
    propField(QWidget *parent, const WindowHost &window, omObject *workObject);
    ~propField() override;

    // Shows the page of the field's kind, filled from the field.
    void setField(omField *field);
    // The page of no field; the pane then holds no field.
    void showEmpty();
    // The name box of the field shown takes the keyboard focus (a field just added is named
    // first). A field the user picks in the list leaves the focus there, where Delete and the
    // arrow keys work on the list.
    void focusName();
    // An existing object was loaded into the working copy: the choices built from its fields.
    void setObject(omObject *object);

    // The choices built from the object's fields, after a field was added, inserted or deleted.
    void refillFieldLinkObjLinks();
    void refillPeriodDates();
    void refillNumberDepends();
    // A field got a new full name: its entries in the choice boxes follow.
    void renameObjLinkField(int fieldId, const QString &text);
    void renameDateField(int fieldId, const QString &text);

    // The first free plain name for a new field: base, else base followed by a blank and the
    // lowest number from 1 that no field of the object has as its name (prefixes not looked at).
    static QString uniqueFieldName(const omObject *object, const QString &base);
    // Prefix + name of every field of the working object, in field order.
    QStringList fullFieldNames() const;
    // The full name typed for the field shown that another field has, so the field kept its
    // own; *box is then the name box, else null and the text empty.
    QString refusedFullName(QLineEdit **box) const;
    // Why a full name is refused to a field.
    static QString takenFieldNameText(const QString &fullName);

signals:
    // A field's full name changed from oldName to newName.
    void NameEdited(int fieldId, QString oldName, QString newName);
    // The user asked to apply the composite formula of the field to the stored records.
    void ApplyCompositeFormula(int fieldId);

private slots:
    // Names, prefixes and link sources.
    void fieldNameEdited(const QString &text);
    void prefixChanged(const QString &text);
    void linkObjSourceChanged(int index);
    void linkFieldObjLinkChanged(int index);
    void linkFieldFieldChanged(int index);

    // Settings every page has.
    void fieldSetDisplay(int display);
    void fieldSetTab(int tab);
    void tooltipEdited(const QString &text);
    void fieldSetFilter(bool inFilter);

    void stringSubtypeChanged(int index);
    void stringWidthChanged(int width);
    void numberSetInitialMode(int mode);
    void numInitialValueChanged(double value);
    void numDecimalsChanged(int decimals);
    void numDependsChanged();
    void radioVariantsEdited();
    void radioSetFilter(bool inFilter);
    void combiVariantsEdited();
    void linkObjBacklinkChanged(int index);
    void objSetFilter(bool inFilter);
    void labelColorChanged(const QString &colour);
    void paintColorChanged(const QString &colour);
    void compositeFormulaChanged();
    void compositeApplyFormula();
    void paintConditionChanged();
    void calcDecimalsChanged(int decimals);
    void calcFormulaChanged();
    void periodDate1Changed(int index);
    void periodDate2Changed(int index);
    void periodDisplayChanged(int index);
    void timeSetView(int view);
    void timeMinChanged(const QTime &time);
    void timeMaxChanged(const QTime &time);
    void timeIntervalChanged(int index);
    void timeListChanged();
    void remGotoChanged();
    void remFormulaChanged();
    void remMessageChanged();

    // The context menu of the two formula editors.
    void formulaContextMenu(const QPoint &pos);
    void copyToClipboard();
    void pasteFromClipboard();
    void selectAll();
    void insertSquareBrackets();
    void insertTildaToday();
    void insertFunction();

private:
    // The controls of the rows most pages share; null where a page has no such control.
    struct CommonRows
    {
        QWidget *page = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *prefix = nullptr;
        QAbstractButton *displayList = nullptr;
        QAbstractButton *displayTab = nullptr;
        QList<QAbstractButton *> tabs;
        QLineEdit *tooltip = nullptr;
        QAbstractButton *filterNo = nullptr;
        QAbstractButton *filterApply = nullptr;
    };

    void collectCommonRows();
    void translateUi();
    void initControls();
    void connectControls();
    // The connections of the controls that only one page has.
    void connectKindControls();
    void buildFormulaMenu();
    // Connect a click, or typed text, to an action on the field shown when it is of that kind;
    // a click does nothing while the pane fills a page.
    template <class Kind, class Action>
    void onClick(QAbstractButton *button, Action action);
    template <class Kind, class Action>
    void onTyped(QLineEdit *edit, Action action);
    // Selects the first entry whose value is value (compared as text when the types differ);
    // with firstWhenNone the first entry when none has it, else the selection stays.
    static void selectValue(QComboBox *box, const QVariant &value, bool firstWhenNone);
    // The value of an entry; -1 for an entry without one.
    static int entryValue(const QComboBox *box, int index);

    // The field shown as its kind's class; null when it is of another kind.
    template <class Kind>
    Kind *shown() const
    {
        return dynamic_cast<Kind *>(m_field);
    }

    // Shows the page of the field's kind and fills its common rows.
    void fillCommonRows(int kind);
    void fillStringPage();
    void fillNumberPage();
    void fillDatePage();
    void fillTimePage();
    void fillRadioPage();
    void fillCompositePage();
    void fillObjLinkPage();
    void fillLabelPage();
    void fillCombiPage();
    void fillPaintPage();
    void fillCalcPage();
    void fillPeriodPage();
    void fillFieldLinkPage();
    void fillReminderPage();

    void prefixEdited(QLineEdit *nameBox, const QString &text);
    // Gives a field still named by its kind's default name the name of the source chosen.
    void renameToSource(QLineEdit *nameBox, const QString &sourceName);
    void refillObjBacklinks(int objectId);
    void enableStringRows(int subtype);
    void enableStringWidth(bool enabled);
    void periodDatesChanged(const QString &first, const QString &second);
    // The formula editor of the page shown; null on every other page.
    QPlainTextEdit *formulaEditor() const;
    void insertIntoFormula(const QString &text);
    // Whether a link or result form of the working object shows the Link to field field.
    bool shownInForms(const omField *field) const;

    Ui_propField *ui;
    ctrlColor *paintColor;
    ctrlColor *labelColor;
    omField *m_field = nullptr;
    WindowHost m_host;
    StructureOwner *m_structure;
    omObject *m_object;
    QStringList m_fullNames;
    bool m_filling = false;
    QHash<int, CommonRows> m_rows;

    QMenu *m_formulaMenu = nullptr;
    QMenu *m_numberFunctionMenu = nullptr;
    QMenu *m_dateFunctionMenu = nullptr;
    QMenu *m_stringFunctionMenu = nullptr;
    QAction *m_todayAction = nullptr;
};
