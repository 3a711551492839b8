#include "TorelDocFormQueue.h"

#include <QThread>

#include <utility>

namespace {

// Forms per batch: enough to make handing over rare, few enough to start storing at once.
constexpr int BatchSize = 256;
// Batches read ahead of the caller at the most.
constexpr std::size_t QueueLength = 4;

} // namespace

TorelDocFormQueue::TorelDocFormQueue(const QString &configPath)
    : m_reader(QThread::create([this, configPath] { read(configPath); }))
{
    m_reader->start();
}

TorelDocFormQueue::~TorelDocFormQueue()
{
    {
        QMutexLocker locker(&m_lock);
        m_stopped = true;
        m_taken.wakeAll();
    }
    m_reader->wait();
}

void TorelDocFormQueue::read(const QString &configPath)
{
    // The caller learns of the end however the reading ends.
    struct Finish
    {
        TorelDocFormQueue *queue;
        ~Finish() { queue->finish(); }
    } finish{this};

    // Made here, so that the file and the XML reader belong to this thread.
    TorelDocForms forms(configPath);
    Batch batch;
    batch.forms.resize(BatchSize);
    while (forms.next(&batch.forms[batch.count])) {
        if (++batch.count < BatchSize)
            continue;
        if (!hand(&batch))
            return;
    }
    if (batch.count > 0)
        hand(&batch);
}

bool TorelDocFormQueue::hand(Batch *batch)
{
    QMutexLocker locker(&m_lock);
    while (m_batches.size() >= QueueLength && !m_stopped)
        m_taken.wait(&m_lock);
    if (m_stopped)
        return false;
    m_batches.push_back(std::move(*batch));
    m_handed.wakeOne();
    if (m_used.empty()) {
        *batch = Batch();
        batch->forms.resize(BatchSize);
    } else {
        *batch = std::move(m_used.front());
        m_used.pop_front();
        batch->count = 0;
    }
    return true;
}

void TorelDocFormQueue::finish()
{
    QMutexLocker locker(&m_lock);
    m_finished = true;
    m_handed.wakeOne();
}

const TorelDocForms::Form *TorelDocFormQueue::next()
{
    if (m_position < m_batch.count)
        return m_batch.forms.constData() + m_position++;
    QMutexLocker locker(&m_lock);
    if (m_batch.count > 0)
        m_used.push_back(std::exchange(m_batch, Batch()));
    while (m_batches.empty() && !m_finished)
        m_handed.wait(&m_lock);
    if (m_batches.empty())
        return nullptr;
    m_batch = std::move(m_batches.front());
    m_batches.pop_front();
    m_taken.wakeOne();
    m_position = 1;
    return m_batch.forms.constData();
}
