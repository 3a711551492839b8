#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

struct WindowHost;
class QComboBox;
class QDialog;
class QDropEvent;
class QEvent;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPoint;
class QPushButton;
class QTabWidget;
class ctrlPopupCombiEx;
class omField;
class omObject;

// The field lists of the form editors: a tool list (an object's fields, or a palette) that feeds
// an ordered field list by double click and by drag and drop, moves inside the field list by
// dragging, and deletion through a menu or the Delete key. The field list shows the entries of
// the editor's working form, each row carrying its entry's id; the form may hold entries without
// a row (fields whose object field is gone), so rows are mapped to the form's positions by id.
//
// The editors call the helper from their own slots and event filter; the helper keeps the tool
// list's selection (its id and text), the one thing that drops and double clicks use.
class formFieldLists : public QObject
{
    Q_OBJECT
public:
    // What the helper asks of the working form.
    struct Form
    {
        // How many entries the form holds and the position of the entry with an id (-1 none).
        std::function<int()> count;
        std::function<int(int id)> positionOf;
        // A new entry at the position for the selected tool row (its id and text): its row for
        // the field list, or null when the form refuses it.
        std::function<QListWidgetItem *(int position, int toolId, const QString &toolText)> insert;
        // Moves the entry at from to the position to (QList::move).
        std::function<void(int from, int to)> move;
        // Takes the entry at the position out of the form and deletes it.
        std::function<void(int position)> remove;
        // Whether the selected row may go; unset: always.
        std::function<bool()> mayRemove;
    };

    // The view of a form's list of entries (each with an id, owned by the list); insert makes an
    // entry and its row.
    template <class Entry>
    static Form formOf(QList<Entry *> *entries,
                       const std::function<QListWidgetItem *(int, int, const QString &)> &insert)
    {
        Form form;
        form.count = [entries] { return entries->size(); };
        form.positionOf = [entries](int id) {
            for (int i = 0; i < entries->size(); ++i) {
                if (entries->at(i)->id == id)
                    return i;
            }
            return -1;
        };
        form.insert = insert;
        form.move = [entries](int from, int to) { entries->move(from, to); };
        form.remove = [entries](int position) { delete entries->takeAt(position); };
        return form;
    }

    // where names the editor in the diagnostic lines, as "(view/x, x::eventFilter)".
    formFieldLists(QListWidget *toolList, QListWidget *fieldList, const Form &form, const QString &where,
                   QObject *parent);

    int toolId() const { return m_toolId; }

public slots:
    // itemSelectionChanged of the tool list.
    void toolSelectionChanged();
    // The selected tool row appended, inserted before a row of the field list (its row count: at
    // the end); the new row is selected.
    void append();
    void insert(int row);
    // The selected row moved before a row (the row count: to the end), or to the end.
    void move(int row);
    void moveToEnd();
    void removeSelected();

public:
    // Pops the menu up at a point of the field list's viewport when a row lies there.
    void contextMenu(QMenu *menu, const QPoint &pos);
    // The drag and drop and the Delete key of the editor's event filter, installed on the field
    // list, its viewport and the tool list's viewport; true when the event is taken.
    bool filter(QObject *watched, QEvent *event);
    // A drop at a point of the field list's viewport, coming from source.
    void drop(const QObject *source, const QPoint &pos);

    // The widget a drag comes from: the toolkit tells it only while a real drag runs.
    static const QObject *dragSource(const QDropEvent *event);
    // The row a drop at a point of a list puts its entry before: the row under the point, or the
    // next one when the point lies in its lower half; -1 when no row lies there.
    static int dropRow(const QListWidget *list, const QPoint &pos);

    // The object box of the form editors: an empty entry (-1), the list objects by full name in
    // case-insensitive order, each carrying its own id, and, when asked and present, the system
    // object by its name alone last (0).
    static void fillObjectBox(QComboBox *box, const QList<omObject *> &objects, bool withSystemObject);
    // Entries for the objects by full name in case-insensitive order, each carrying its own id;
    // equal texts but for letter case put the later object first.
    static void addObjectEntries(QComboBox *box, const QList<const omObject *> &objects);
    // The rows of the object's fields that a form can show (not Label, not Paint); both lists
    // are emptied first.
    void fillToolList(const omObject *object);
    // The rows of a stored form's entries whose object field the object still has (the others
    // keep their place in the form without a row); the row of that text is selected.
    void showStoredFields(const omObject *object, const QList<int> &ids, const QString &selectText);
    // The object a box has chosen; -1, with the box marked and focused, when none.
    static int chosenObject(QComboBox *box);
    // A row for an object field: its full name, the icon of its kind, its id.
    static QListWidgetItem *fieldRow(const omField *field);
    // The icon of a field kind, loaded once per kind.
    static QIcon kindIcon(int kind);
    // The field a Link-to-field object field wraps a form field for: its final target; null
    // without a target, in a loop, or with a target that no form field shows.
    static const omField *linkTarget(const WindowHost &window, const omObject *object, const omField *field);
    // The check list of a button of an editor (record buttons, tabs), placed below the button's
    // right edge, or above the dialog where the screen ends, and shown; the caller connects its
    // Combination.
    static ctrlPopupCombiEx *openCombination(QDialog *dialog, QPushButton *button, const QList<int> &keys,
                                             const QMap<int, QString> &texts, const QList<int> &chosen);
    // The names of keys joined by a separator, and the keys of names (0 for a name no key has;
    // of equal names the first key).
    static QString textsOf(const QList<int> &keys, const QMap<int, QString> &names, const QString &separator);
    static QList<int> keysOf(const QStringList &texts, const QList<int> &keys, const QMap<int, QString> &names);
    // The list tabs at least as wide as their title in the interface font plus 20 pixels, and
    // never narrower than their tab bar needs, so that no title is cut.
    static void fitTabTitles(const QList<QTabWidget *> &tabs, const QFont &font);
    // A menu with the one entry "Delete", which runs the action while the receiver lives.
    static QMenu *deleteMenu(QWidget *parent, const QObject *receiver, std::function<void()> action);

private:
    // The form position a row stands for: its entry's, or the end for the row count.
    int positionOfRow(int row) const;
    int selectedRow() const;
    void select(QListWidgetItem *item);

    QListWidget *m_tool;
    QListWidget *m_fields;
    Form m_form;
    QString m_where;
    int m_toolId = -1;
    QString m_toolText;
};
