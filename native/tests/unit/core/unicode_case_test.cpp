#include "core/unicode_case.hpp"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(UnicodeLower, LowersByTheUnicodeMappingsWithoutALocale) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"WARNING", "warning"},
        {"Critical", "critical"},
        {"already lower 123 !?", "already lower 123 !?"},
        {"\xC3\x80\xC3\x89\xC3\x8E", "\xC3\xA0\xC3\xA9\xC3\xAE"}, // ÀÉÎ
        {"\xC4\x80\xC4\x82", "\xC4\x81\xC4\x83"},                 // ĀĂ alternate with their small forms
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"}, // ПРИ
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                 // ΣΑ
        {"\xE2\x84\xAA", "k"},                                    // Kelvin sign
        {"\xC4\xB0", "i\xCC\x87"},                                // İ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                 // Deseret long I
        {"\xE2\x85\xA0", "\xE2\x85\xB0"},                         // Roman numeral one
        {"A\xFF"
         "B\xC3",
         "a\xFF"
         "b\xC3"}, // invalid bytes pass through
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(unicode_lower(input), expected) << input;
    }
}

} // namespace
} // namespace norv
