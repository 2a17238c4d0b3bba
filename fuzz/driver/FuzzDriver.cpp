// A small mutation driver so every fuzz target runs in the ordinary test command without a fuzzing
// compiler: it replays the seed corpus, then feeds mutated seeds for a bounded number of rounds or seconds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Runs one fuzz target, linked in through this declaration, on inputs held in memory. The corpus
// is read once and each seed goes to the target unchanged; then every round has mutate build a
// fresh input from those seeds and hands it over. The target's return value is ignored: a failure
// shows only in the process ending early, so reaching the last line means that no input did so.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// Subfolders are not entered, and a folder that is missing or can't be opened gives an empty
// corpus, not an error.
std::vector<Bytes> readCorpus(const std::filesystem::path& folder)
{
    std::vector<Bytes> corpus;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return corpus;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937_64& random)
{
    // A copy, so the seeds stay as they were read; without seeds the input grows from nothing.
    Bytes input = corpus.empty() ? Bytes{} : corpus[random() % corpus.size()];
    static const char* tokens[] = {"{", "}", "\\", "\"", "<", ">", "\\u", "\\'", "\\*", "null", "[", "]",
                                   "\xff", "\x00", "{\\rtf1", "</", "&#", "PK\x03\x04", ":", ","};
    const int steps = 1 + static_cast<int>(random() % 8);
    for (int step = 0; step < steps; ++step) {
        // May equal the size, so insertions can also append; cases that touch an existing byte
        // wrap it with a modulo. With 5 bytes, at runs from 0 to 5, and 5 wraps to byte 0.
        const size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 6) {
        case 0:
            if (!input.empty())
                input[at % input.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            input.insert(input.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
            break;
        case 2:
            if (!input.empty())
                input.erase(input.begin() + static_cast<long>(at % input.size()));
            break;
        case 3: {
            const std::string token = tokens[random() % std::size(tokens)];
            input.insert(input.begin() + static_cast<long>(at), token.begin(), token.end());
            break;
        }
        case 4:
            if (!input.empty()) {
                const size_t from = random() % input.size();
                const size_t length = std::min<size_t>(input.size() - from, 1 + random() % 64);
                // Copied out first, because a vector must not be given a range of itself to
                // insert.
                Bytes piece(input.begin() + static_cast<long>(from), input.begin() + static_cast<long>(from + length));
                input.insert(input.begin() + static_cast<long>(at), piece.begin(), piece.end());
            }
            break;
        default:
            if (!corpus.empty()) {
                const Bytes& other = corpus[random() % corpus.size()];
                if (!other.empty()) {
                    const size_t from = random() % other.size();
                    input.insert(input.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                                 other.end());
                }
            }
            break;
        }
    }
    // Capped at 1,048,576 bytes once all steps are done, since spliced seed tails can add far more
    // than single bytes.
    if (input.size() > 1 << 20)
        input.resize(1 << 20);
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : "";
    // A count of 0, which atol also gives for text that is no number, leaves only the replay of
    // the seeds.
    const long rounds = argc > 2 ? std::atol(argv[2]) : 10000;
    const long seconds = argc > 3 ? std::atol(argv[3]) : 20;
    const auto corpus = readCorpus(folder);
    for (const auto& seed : corpus)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());

    // The fixed seed repeats the same mutations from run to run, as long as the corpus is read in
    // the same order.
    std::mt19937_64 random(0x4c6f7276616e65ULL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long done = 0;
    // The deadline is looked at only between inputs, so a target that hangs is not interrupted
    // here.
    for (; done < rounds && std::chrono::steady_clock::now() < deadline; ++done) {
        const Bytes input = mutate(corpus, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu seeds, %ld mutated inputs, no crash\n", corpus.size(), done);
    return 0;
}
