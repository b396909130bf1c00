// The model's record indexes against a plain map of sets: the same keys answer the same ascending indexes after any
// run of inserts and erasures, also when keys crowd into the same slots and runs of them wrap around the table.
#include "host/project/record_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace tv {
namespace {

// Sends every key to one of four homes, so that probing runs are long, cross each other and wrap.
struct CrowdingHash {
    // The homes are 13, 18, 23 and 28. The forty keys of the crowded rounds fall on them ten
    // apiece, since steps of 7 run through the four remainders in turn.
    std::size_t operator()(std::uint32_t key) const noexcept { return (key % 4) * 5 + 13; }
};

// The keys to ask for are passed separately so that erased and not yet inserted ones are looked up
// too; those must answer an empty span.
template <class Index, class Key>
void ExpectSame(const Index& index, const std::map<Key, std::set<int>>& expected, const std::vector<Key>& keys) {
    std::size_t present = 0;
    for (const Key& key : keys) {
        const auto it = expected.find(key);
        const std::vector<int> want =
            it == expected.end() ? std::vector<int>() : std::vector(it->second.begin(), it->second.end());
        const std::span<const int> got = index.Find(key);
        ASSERT_EQ(std::vector<int>(got.begin(), got.end()), want);
        // Counts keys that hold at least one index, which is what KeyCount must report. It relies
        // on the list of keys having no duplicates.
        present += want.empty() ? 0 : 1;
    }
    EXPECT_EQ(index.KeyCount(), present);
}

// Applies the same operations to the index and to the plain map. The fixed seed makes a failing
// round repeatable.
template <class Hash>
void RandomRound(unsigned seed, std::uint32_t keyCount, int operations) {
    std::mt19937 random(seed);
    MultiIndex<std::uint32_t, Hash> index;
    std::map<std::uint32_t, std::set<int>> expected;
    std::vector<std::uint32_t> keys;
    for (std::uint32_t k = 0; k < keyCount; ++k)
        keys.push_back(0x10000 + k * 7);
    for (int step = 0; step < operations; ++step) {
        const std::uint32_t key = keys[random() % keys.size()];
        // Just eight values, so inserting one that is already there and erasing one that is there
        // both happen often.
        const int value = static_cast<int>(random() % 8);
        // About two inserts to one erasure, so the index fills up while keys still come and go.
        if (random() % 3 != 0) {
            index.Insert(key, value);
            expected[key].insert(value);
        } else {
            index.Erase(key, value);
            // A key whose set runs empty is dropped, as the index must drop it; otherwise the key
            // counts would differ.
            if (auto it = expected.find(key); it != expected.end() && it->second.erase(value) && it->second.empty())
                expected.erase(it);
        }
        if (step % 97 == 0) ExpectSame(index, expected, keys);
    }
    // With 20000 steps the last check in the loop is at step 19982, so this one covers the final
    // 17.
    ExpectSame(index, expected, keys);
}

TEST(RecordIndex, AnswersWhatAMapOfSetsAnswersThroughInsertsAndErasures) {
    for (unsigned seed : {1u, 2u, 3u})
        RandomRound<IntegerHash>(seed, 300, 20000);
}

// Erasing a key must not cut off the others that were pushed past it while probing.
TEST(RecordIndex, KeysThatShareTheirSlotsAreFoundAfterTheirNeighboursGo) {
    for (unsigned seed : {4u, 5u, 6u})
        RandomRound<CrowdingHash>(seed, 40, 20000);
}

// 3 is inserted twice and must appear once.
TEST(RecordIndex, KeepsIndexesAscendingWhateverTheOrderOfInsertion) {
    MultiIndex<int> index;
    for (int i : {9, 3, 7, 1, 3, 5})
        index.Insert(42, i);
    const std::span<const int> items = index.Find(42);
    EXPECT_EQ(std::vector<int>(items.begin(), items.end()), (std::vector<int>{1, 3, 5, 7, 9}));
    // Takes away the first, the last and inner items, leaving a single one.
    for (int i : {1, 7, 9, 5})
        index.Erase(42, i);
    const std::span<const int> left = index.Find(42);
    EXPECT_EQ(std::vector<int>(left.begin(), left.end()), (std::vector<int>{3}));
    // Erasing the last index removes the key itself, so the key count returns to zero.
    index.Erase(42, 3);
    EXPECT_TRUE(index.Find(42).empty());
    EXPECT_EQ(index.KeyCount(), 0u);
}

TEST(RecordIndex, GuidsAndAClearedIndex) {
    MultiIndex<QUuid, GuidHash> index;
    std::vector<QUuid> guids;
    for (int i = 0; i < 1000; ++i) {
        guids.push_back(QUuid::createUuid());
        index.Insert(guids.back(), i);
        index.Insert(guids.back(), i + 5000);
    }
    for (int i = 0; i < 1000; i += 2)
        index.Erase(guids[i], i);
    for (int i = 0; i < 1000; ++i) {
        const std::span<const int> items = index.Find(guids[i]);
        // For example, guid 4 lost its index 4 and keeps 5004, while guid 5 still has 5 and 5005.
        const std::vector<int> want = i % 2 == 0 ? std::vector<int>{i + 5000} : std::vector<int>{i, i + 5000};
        ASSERT_EQ(std::vector<int>(items.begin(), items.end()), want) << i;
    }
    // A cleared index must forget the old keys and still accept new ones.
    index.Clear();
    EXPECT_TRUE(index.Find(guids.front()).empty());
    index.Insert(guids.front(), 1);
    EXPECT_EQ(index.Find(guids.front()).size(), 1u);
}

}  // namespace
}  // namespace tv
