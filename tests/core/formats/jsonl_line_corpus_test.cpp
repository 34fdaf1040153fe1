// The fast JSON-line reader over every line of the real-capture corpus: each
// line it reads gives what the general parser gives.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/jsonl_line.h"
#include "tests/core/formats/jsonl_line_check.h"
#include "tests/corpus_reader.h"

namespace lumivex {
namespace {

TEST(JsonlLineCorpus, ReadsNearlyEveryLineAsTheGeneralParser) {
    const auto records = test::read_corpus(LUMIVEX_SHARED_DIR, "ir_signals.jsonl.gz");
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    std::size_t left = 0;
    DurationsLine read;
    for (const auto& record : *records) {
        const std::string line = record.dump();
        if (!read_durations_line(line, read)) {
            ++left;
            continue;
        }
        test::expect_as_general_parser(line, read);
        if (testing::Test::HasFailure())
            return;
    }
    // Only lines with \u escapes go to the general parser.
    EXPECT_LT(left * 100, records->size()) << left << " of " << records->size();
}

}  // namespace
}  // namespace lumivex
