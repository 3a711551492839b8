#pragma once

#include "data/TorelDocForms.h"

#include <QMutex>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <deque>
#include <memory>

class QThread;

// The stored forms of a Torel.Doc document, read on a thread of their own while the caller
// stores the ones read before: reading the file costs as much as storing the records, so
// the two overlap. The reader only turns bytes into forms; everything else stays with the
// caller. At most a few batches wait, so a long document is never held whole.
class TorelDocFormQueue
{
public:
    explicit TorelDocFormQueue(const QString &configPath);
    // Stops the reader, also in the middle of the document, and waits for it.
    ~TorelDocFormQueue();

    // The next stored form, valid until the next call; null after the last one.
    const TorelDocForms::Form *next();

private:
    // Forms read one after another, the first count of forms. A batch the caller is done with
    // goes back to the reader to be filled again, so the forms' memory is taken and given back
    // on the reader's thread only.
    struct Batch
    {
        QVector<TorelDocForms::Form> forms;
        int count = 0;
    };

    // The reader's work: every form of the file, in batches.
    void read(const QString &configPath);
    // Hands a batch over, waiting while the queue is full, and puts one to fill next in its
    // place; false once the caller has stopped.
    bool hand(Batch *batch);
    // Tells the caller that no more batches come.
    void finish();

    QMutex m_lock;
    QWaitCondition m_handed;
    QWaitCondition m_taken;
    std::deque<Batch> m_batches;
    // Batches the caller is done with, for the reader to fill again.
    std::deque<Batch> m_used;
    bool m_finished = false;
    bool m_stopped = false;
    std::unique_ptr<QThread> m_reader;
    // The batch the caller is taking its forms from.
    Batch m_batch;
    int m_position = 0;
};
