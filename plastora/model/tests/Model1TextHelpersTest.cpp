/*
 * Checks the small text helpers: character filtering and search, path splitting, narrowing to a
 * single-byte code page, and message boxes. The box is answered by an installed handler, so the
 * test runs without a user.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TextHelpers.h"
#include "platform/MessageBox.h"

TEST(Model1TextHelpers, FilterAndFind) {
    // The text is changed in place and the return value is 0 even if nothing was removed. A null
    // list switches that check off. In the third row b is in both lists, and the forbidden list
    // wins.
    struct Case { const char16_t* in; const char16_t* allowed; const char16_t* forbidden; const char16_t* want; } cases[] = {
        {u"a1b2c3", u"0123456789", nullptr, u"123"},
        {u"a1b2c3", nullptr, u"abc", u"123"},
        {u"a1b2c3", u"abc123", u"b", u"a12c3"},
        {u"", u"x", nullptr, u""},
        {u"same", nullptr, nullptr, u"same"},
    };
    for (const auto& c : cases) {
        QString t = QString::fromUtf16(c.in);
        EXPECT_EQ(FilterChars(t, c.allowed, c.forbidden), 0);
        EXPECT_EQ(t, QString::fromUtf16(c.want));
    }
    EXPECT_EQ(IndexOfChar(u"ABC", u'C'), 2);
    EXPECT_EQ(IndexOfChar(u"ABC", u'D'), -1);
    EXPECT_EQ(IndexOfChar(nullptr, u'A'), -1);
    EXPECT_EQ(IndexOfChar(u"ABC", 0), -1);
}

TEST(Model1TextHelpers, SplitPathAndAnsi) {
    // Folders keep their last separator and extensions their dot; only the last dot splits the
    // name.
    struct Case { const char16_t* path; const char* drive; const char* folder; const char* name; const char* ext; } cases[] = {
        {u"C:\\cards\\front.cbd", "C:", "\\cards\\", "front", ".cbd"},
        {u"/home/u/pic.tar.gz", "", "/home/u/", "pic.tar", ".gz"},
        {u"noext", "", "", "noext", ""},
        {u"dir/", "", "dir/", "", ""},
    };
    for (const auto& c : cases) {
        QString d, f, n, e;
        SplitPath(c.path, d, f, n, e);
        EXPECT_EQ(d, QString(c.drive));
        EXPECT_EQ(f, QString(c.folder));
        EXPECT_EQ(n, QString(c.name));
        EXPECT_EQ(e, QString(c.ext));
    }
    char out[8];
    // The result counts characters without a terminator. An unmappable character or a buffer that
    // is too small gives 0.
    EXPECT_EQ(WideToAnsi(u"caf\u00E9\u20AC", -1, out, 8), 5);
    EXPECT_EQ(std::string(out, 5), std::string("caf\xE9\x80"));
    EXPECT_EQ(WideToAnsi(u"\u4E2D", -1, out, 8), 0);  // no best-fit replacement
    EXPECT_EQ(WideToAnsi(u"too long", -1, out, 4), 0);

    int shown = 0;
    std::u16string text;
    // The lambda refers to local variables, so the old handler must be put back before they go out
    // of scope.
    auto old = brelo::SetMessageBoxHandler([&](const brelo::MessageBoxRequest& r) {
        ++shown;
        text = r.text;
        return int(brelo::IDOK);
    });
    EXPECT_EQ(ShowMessageBox(u"hello", brelo::MB_OK), brelo::IDOK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text, u"hello");
    brelo::SetMessageBoxHandler(old);
}
