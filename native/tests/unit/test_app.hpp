#pragma once

#include "app/app.hpp"
#include "commands/dispatch.hpp"
#include "platform/headless/headless_platform.hpp"

#include <condition_variable>
#include <future>
#include <memory>

namespace norv::testing {

// A reply that a test can wait on.
class CapturedReply : public CommandReply {
public:
    struct Answer {
        bool success = false;
        Json value;
    };

    Answer wait() { return m_future.get(); }

protected:
    void deliver(bool success, const std::string& json_text) override {
        m_promise.set_value({success, Json::parse(json_text)});
    }

private:
    std::promise<Answer> m_promise;
    std::shared_future<Answer> m_future = m_promise.get_future().share();
};

// An application on the headless platform, with its context built as at start-up.
struct TestApp {
    headless::Fixture fixture;
    AppHandle app;

    TestApp();
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;
    CapturedReply::Answer call(const std::string& name, Json args = Json::object());
};

} // namespace norv::testing
