#include "testMain.h"

#include "classes/BlockArena.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct Piece
{
    char *data;
    std::size_t size;
    char fill;
};

// Fills a piece with its own byte, so that pieces sharing memory show in check().
Piece takeFilled(BlockArena *arena, std::size_t size, std::size_t align, char fill)
{
    auto *data = static_cast<char *>(arena->take(size, align));
    std::memset(data, fill, size);
    return {data, size, fill};
}

bool intact(const std::vector<Piece> &pieces)
{
    for (const Piece &piece : pieces) {
        for (std::size_t i = 0; i < piece.size; ++i) {
            if (piece.data[i] != piece.fill)
                return false;
        }
    }
    return true;
}

} // namespace

class TestBlockArena : public QObject
{
    Q_OBJECT

private slots:
    void piecesNeverShareMemory_data();
    void piecesNeverShareMemory();
    void keptCopiesSurviveAMove();
};

void TestBlockArena::piecesNeverShareMemory_data()
{
    QTest::addColumn<QVector<int>>("sizes");
    // Sizes cycled through until some 12 MB or 200 000 pieces are taken: blocks fill up at
    // every offset, grow to their largest size, and pieces too large for a block come between.
    QTest::newRow("small, odd sizes") << QVector<int>{1, 3, 7, 0, 13, 200};
    QTest::newRow("a quarter block and just over") << QVector<int>{4096, 4097, 512 << 10, (512 << 10) + 1, 5};
    QTest::newRow("larger than a huge block") << QVector<int>{100, 3 << 20, 1, (2 << 20) + 7};
}

void TestBlockArena::piecesNeverShareMemory()
{
    QFETCH(QVector<int>, sizes);
    BlockArena arena;
    std::vector<Piece> pieces;
    std::size_t taken = 0;
    for (int i = 0; taken < (std::size_t(12) << 20) && i < 200000; ++i) {
        const std::size_t size = std::size_t(sizes.at(i % sizes.size()));
        const std::size_t align = i % 2 ? alignof(std::int64_t) : 1;
        pieces.push_back(takeFilled(&arena, size, align, char('a' + i % 26)));
        QVERIFY(reinterpret_cast<std::uintptr_t>(pieces.back().data) % align == 0);
        taken += size + 1;
    }
    QVERIFY(intact(pieces));
    arena.clear();
    pieces.clear();
    // After clear() the arena starts afresh.
    pieces.push_back(takeFilled(&arena, 10, 1, 'z'));
    pieces.push_back(takeFilled(&arena, 1 << 20, 8, 'y'));
    QVERIFY(intact(pieces));
}

void TestBlockArena::keptCopiesSurviveAMove()
{
    BlockArena arena;
    std::vector<std::pair<const char *, QByteArray>> kept;
    for (int i = 0; i < 5000; ++i) {
        const QByteArray text = QByteArray::number(i * 7919) + QByteArray(i % 300, 'x');
        kept.emplace_back(arena.keep(text.constData(), std::size_t(text.size())), text);
    }
    BlockArena moved(std::move(arena));
    BlockArena assigned;
    assigned.take(100, 1);
    assigned = std::move(moved);
    for (const auto &[copy, text] : kept)
        QCOMPARE(QByteArray(copy, text.size()), text);
    // The emptied arenas take and free on their own.
    QVERIFY(arena.take(16, 8));
    QVERIFY(moved.take(16, 8));
}

VEXA_TEST_MAIN(TestBlockArena)
#include "tst_blockArena.moc"
