#include "TorelDocFormQueue.h"

#include <QThread>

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
    batch.reserve(BatchSize);
    TorelDocForms::Form form;
    while (forms.next(&form)) {
        batch << std::move(form);
        if (batch.size() < BatchSize)
            continue;
        if (!hand(std::move(batch)))
            return;
        batch = Batch();
        batch.reserve(BatchSize);
    }
    if (!batch.isEmpty())
        hand(std::move(batch));
}

bool TorelDocFormQueue::hand(Batch batch)
{
    // Freed once the lock is given back, so the caller never waits for it.
    std::deque<Batch> used;
    QMutexLocker locker(&m_lock);
    used.swap(m_used);
    while (m_batches.size() >= QueueLength && !m_stopped)
        m_taken.wait(&m_lock);
    if (m_stopped)
        return false;
    m_batches.push_back(std::move(batch));
    m_handed.wakeOne();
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
    if (m_position < m_batch.size())
        return m_batch.constData() + m_position++;
    QMutexLocker locker(&m_lock);
    if (!m_batch.isEmpty())
        m_used.push_back(std::move(m_batch));
    while (m_batches.empty() && !m_finished)
        m_handed.wait(&m_lock);
    if (m_batches.empty())
        return nullptr;
    m_batch = std::move(m_batches.front());
    m_batches.pop_front();
    m_taken.wakeOne();
    m_position = 1;
    return m_batch.constData();
}
