#include "platform/Registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Format.h"
#include "platform/Paths.h"
#include "testing/TempDir.h"

using namespace brelo;
using brelo::testing::ScopedBreloRoot;

namespace {
const char16_t* kKey = u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora";
}

TEST(Registry, TypedValuesAndCase) {
    ScopedBreloRoot root;
    ASSERT_TRUE(reg::SetString(kKey, u"Language", u"ENG"));
    ASSERT_TRUE(reg::SetDword(kKey, u"Unit", 0xFFFFFFFEu));
    ASSERT_TRUE(reg::SetBinary(kKey, u"Blob", {0, 1, 0xFF, '\n', ' '}));
    ASSERT_TRUE(reg::SetString(kKey, u"Empty", u""));

    std::u16string s;
    std::uint32_t d = 0;
    std::vector<std::uint8_t> b;
    const char16_t* otherCase = u"hkey_current_user\\SOFTWARE\\vantro\\breloplastora\\";
    EXPECT_TRUE(reg::GetString(otherCase, u"LANGUAGE", s));
    EXPECT_EQ(s, u"ENG");
    EXPECT_TRUE(reg::GetDword(kKey, u"unit", d));
    EXPECT_EQ(d, 0xFFFFFFFEu);
    EXPECT_TRUE(reg::GetBinary(kKey, u"blob", b));
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0, 1, 0xFF, '\n', ' '}));
    EXPECT_TRUE(reg::GetString(kKey, u"Empty", s));
    EXPECT_EQ(s, u"");

    // Type mismatch and missing values leave the output alone.
    s = u"keep";
    EXPECT_FALSE(reg::GetString(kKey, u"Unit", s));
    EXPECT_FALSE(reg::GetString(kKey, u"Nope", s));
    EXPECT_EQ(s, u"keep");

    // Overwriting keeps the first spelling and the order.
    ASSERT_TRUE(reg::SetString(kKey, u"LANGUAGE", u"KOR"));
    auto values = reg::EnumValues(kKey);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].name, u"Language");
    EXPECT_EQ(values[0].type, reg::ValueType::String);
    EXPECT_EQ(values[1].type, reg::ValueType::Dword);
    EXPECT_EQ(values[2].type, reg::ValueType::Binary);

    EXPECT_TRUE(reg::DeleteValue(kKey, u"blob"));
    EXPECT_FALSE(reg::DeleteValue(kKey, u"blob"));
    EXPECT_EQ(reg::EnumValues(kKey).size(), 3u);

    EXPECT_TRUE(reg::KeyExists(u"HKEY_CURRENT_USER\\Software"));
    EXPECT_TRUE(reg::DeleteKey(u"HKEY_CURRENT_USER\\Software\\Vantro"));
    EXPECT_FALSE(reg::KeyExists(kKey));
    EXPECT_FALSE(reg::GetString(kKey, u"Language", s));
}

TEST(Registry, KeyPathsCannotLeaveTheRoot) {
    ScopedBreloRoot root;
    const char16_t* bad[] = {u"", u"\\", u"A\\..\\..\\etc", u"..", u"A\\.", u"A\\\\B", u"/etc\\passwd",
                             u"A\\b/c"};
    for (const char16_t* k : bad) {
        EXPECT_FALSE(reg::SetString(k, u"v", u"x"));
        EXPECT_EQ(reg::KeyFolder(k), "");
        EXPECT_FALSE(reg::KeyExists(k));
        EXPECT_FALSE(reg::DeleteKey(k));
    }
    // Names that look like the values file or escapes are ordinary keys.
    ASSERT_TRUE(reg::SetString(u"HKCU\\%values", u"v", u"1"));
    ASSERT_TRUE(reg::SetString(u"HKCU", u"v", u"2"));
    std::u16string s;
    EXPECT_TRUE(reg::GetString(u"HKCU\\%VALUES", u"v", s));
    EXPECT_EQ(s, u"1");
    EXPECT_TRUE(reg::GetString(u"HKCU", u"v", s));
    EXPECT_EQ(s, u"2");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.path()))
        EXPECT_EQ(e.path().string().rfind(root.path(), 0), 0u);
}

TEST(Registry, ValuesSurviveAndMergeAcrossProcesses) {
    ScopedBreloRoot root;
    constexpr int kEach = 40;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < kEach; ++i) ok = reg::SetDword(kKey, Format(u"child%d", i), static_cast<std::uint32_t>(i)) && ok;
        ok = reg::SetString(kKey, u"FromChild", u"written by the second process") && ok;
        _exit(ok ? 0 : 1);
    }
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(reg::SetDword(kKey, Format(u"parent%d", i), static_cast<std::uint32_t>(i)));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::u16string s;
    EXPECT_TRUE(reg::GetString(kKey, u"fromchild", s));
    EXPECT_EQ(s, u"written by the second process");
    EXPECT_EQ(reg::EnumValues(kKey).size(), static_cast<std::size_t>(2 * kEach + 1));
    std::uint32_t d = 0;
    EXPECT_TRUE(reg::GetDword(kKey, u"child39", d));
    EXPECT_EQ(d, 39u);
    EXPECT_TRUE(reg::GetDword(kKey, u"parent39", d));
    EXPECT_EQ(d, 39u);
}
