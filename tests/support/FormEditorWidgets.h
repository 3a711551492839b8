#pragma once

#include <QComboBox>
#include <QDebug>
#include <QListWidget>
#include <QStringList>
#include <QWidget>

// Reaching the widgets of an editor by object name, as the form-editor tests do.
namespace FormEditorWidgets {

template <class T> T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning() << "no widget" << name;
    return found;
}

// Double-clicks the row of that text, as the user adds it to a form.
inline void doubleClickRow(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> rows = list->findItems(text, Qt::MatchExactly);
    if (rows.isEmpty())
        return;
    list->setCurrentItem(rows.first());
    emit list->itemDoubleClicked(rows.first());
}

inline QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace FormEditorWidgets
