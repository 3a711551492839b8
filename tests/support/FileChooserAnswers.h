#pragma once

#include "widgets/fileChooser.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Stands in for the file and folder choosers while it lives: every question the program asks
// through fileChooser is recorded and answered with the next queued answer; a question without
// a queued answer is answered as a cancel and counted as unexpected.
class FileChooserAnswers
{
public:
    FileChooserAnswers();
    ~FileChooserAnswers();

    // The next question gets these paths (one path for every kind but several files).
    void answer(const QStringList &paths);
    void answer(const QString &path) { answer(QStringList(path)); }
    // The next question is cancelled.
    void cancel() { answer(QStringList()); }

    const QList<fileChooser::Request> &requests() const { return m_requests; }
    // Whether a chooser with this filter shows the file, the filter read as the file dialog reads
    // it: filters apart by ";;", each with its patterns apart by blanks inside the parentheses.
    static bool filterShows(const QString &filter, const QString &fileName);
    int unexpected() const { return m_unexpected; }
    int pending() const { return m_answers.size(); }

private:
    fileChooser::Answerer m_previous;
    QQueue<QStringList> m_answers;
    QList<fileChooser::Request> m_requests;
    int m_unexpected = 0;

    Q_DISABLE_COPY(FileChooserAnswers)
};
