// A fixture for plug-in tests: a private folder for the plug-in copies and
// their settings files, a private home (its Documents folder takes the
// logs), no fixed delays, and the boxes the plug-ins show captured through
// the host's handler.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "testing/PluginHost.h"
#include "testing/TempDir.h"

namespace brelo::testing {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        hadHome_ = home != nullptr;
        if (home) oldHome_ = home;
        setenv("HOME", home_.path().c_str(), 1);
        SetSleepScale(0);
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            boxes_.push_back(U16ToUtf8(r.text));
            return IDOK;
        });
    }
    void TearDown() override {
        host_.Unload();
        SetMessageBoxHandler(nullptr);
        SetSleepScale(1);
        if (hadHome_) setenv("HOME", oldHome_.c_str(), 1);
        else unsetenv("HOME");
    }

    // Copies the plug-in into the test's folder with its settings and loads it.
    void Load(const std::string& library, const std::string& settingsName, const std::string& settings) {
        const std::string path = InstallPlugin(dir_.path(), library, settingsName, settings);
        ASSERT_TRUE(host_.Load(path)) << host_.Error();
    }
    // The two-value GetOutputInfo gives no buffer, length 0 and count 0.
    void ExpectNoOutput() {
        std::int32_t length = -1, count = -1;
        bool buffer = true;
        EXPECT_TRUE(host_.OutputRecords(&length, &count, &buffer).empty());
        EXPECT_FALSE(buffer);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(count, 0);
    }
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }
    std::string Documents(const std::string& name) const { return JoinPath(DocumentsFolder(), name); }

    TempDir dir_, home_;
    PluginHost host_;

private:
    std::mutex mutex_;
    std::vector<std::string> boxes_;
    std::string oldHome_;
    bool hadHome_ = false;
};

}  // namespace brelo::testing
