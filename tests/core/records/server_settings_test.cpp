#include <gtest/gtest.h>

#include <string>

#include "core/records/server_settings.h"

namespace lumivex {
namespace {

struct Redaction {
    const char* address;
    const char* shown;
};

// A password given on the command line never reaches a message.
constexpr Redaction kRedactions[] = {
    {"postgresql://line3:s3cret@10.0.3.5:6543/ir_records",
     "postgresql://line3:***@10.0.3.5:6543/ir_records"},
    {"postgres://line3:p@ss:word@db.local/ir", "postgres://line3:***@db.local/ir"},
    {"postgresql://line3@10.0.3.5/ir_records", "postgresql://line3@10.0.3.5/ir_records"},
    {"postgresql:///ir_records?host=/tmp&password=s3cret&sslmode=disable",
     "postgresql:///ir_records?host=/tmp&password=***&sslmode=disable"},
    {"postgresql://h/db?PassWord=s3cret", "postgresql://h/db?PassWord=***"},
    {"host=10.0.3.5 password = 's3 cret' dbname=ir", "host=10.0.3.5 password = *** dbname=ir"},
    {"host=h password=s3cret", "host=h password=***"},
    {"postgresql://h/db?passwordless=1", "postgresql://h/db?passwordless=1"},
    {"service=line3", "service=line3"},
    {"", ""},
};

TEST(ServerAddress, APasswordIsNeverShown) {
    for (const Redaction& r : kRedactions) {
        const std::string shown = redacted_address(r.address);
        EXPECT_EQ(shown, r.shown) << r.address;
        EXPECT_EQ(shown.find("s3cret"), std::string::npos) << r.address;
    }
}

}  // namespace
}  // namespace lumivex
