// Seeded damage to files and the rounds that open the damaged copies with the real reading code. A case is made from
// its round's seed, the kind of file and its number alone, so every failure prints the line that replays it:
//   TALVANE_FILES_CASES  cases per kind of file (300; the long round takes 10000)
//   TALVANE_FILES_SEED   the seed of every round (a fixed default, so that runs repeat)
//   TALVANE_FILES_CASE   run only this case number of each round
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// A stretch of a file that makes sense as a whole: a chunk, a line, a record.
struct Piece {
    std::size_t begin = 0, end = 0;
};

// A number kept in a file: `width` bytes little-endian, or in a text a run of `width` digits.
struct Number {
    std::size_t offset = 0, width = 0;
    bool text = false;
};

struct Layout {
    std::vector<Piece> pieces;
    std::vector<Number> numbers;
};

// The lines of a text as its pieces and its runs of digits as its numbers.
Layout TextLayout(const QByteArray& text);

struct Mutation {
    QByteArray bytes;
    std::string how;  // the steps that made it, for the failure message
};

// One to three steps of damage: bits flipped, bytes overwritten, a cut, an insertion, a piece repeated, swapped or
// dropped, a number set to an extreme. The layout is taken anew from the bytes before each step.
Mutation Mutate(const QByteArray& good, const std::function<Layout(const QByteArray&)>& layoutOf, std::uint64_t seed);

struct Sample {
    std::string name;
    QByteArray bytes;
    std::function<Layout(const QByteArray&)> layoutOf = TextLayout;
};

// Opens one damaged copy; answers what went wrong, or nothing when the reader behaved. The generator is the case's
// own, for choices such as a channel or a column.
using Opener = std::function<std::optional<std::string>(const Sample&, const QByteArray&, std::mt19937_64&)>;

struct RoundResult {
    int cases = 0;
    std::vector<std::string> failures;  // each with its replay line
};

// Runs the round of one kind of file over its samples. While a case runs, a crash, a sanitizer's report or a case
// that does not end in time prints the case's replay line before the process dies; a case after which the process
// holds far more memory than before the round fails.
RoundResult RunRound(std::string_view kind, const std::vector<Sample>& samples, const Opener& open);

// Fails the running test with the first failures of a round, each with its replay line.
void ExpectNoFailures(const RoundResult& round);

}  // namespace files
